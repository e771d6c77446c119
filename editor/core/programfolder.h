#pragma once

// The program's own folder and the files the editor keeps there.

#include <QString>

namespace kestrin {

// The folder of the running program.
QString programFolder();

// A data file the program ships (sky and sun images, the user guide): the copy in the
// program's folder when there is one (build tree, portable install), else the one in the
// installed share folder.
QString dataFile(const QString& name);

// Where the catalogue lives: "kestrin.dre" in the program's folder when that folder is
// writable, else in the user's data folder (created when missing).
QString catalogueLocation();

} // namespace kestrin
