#pragma once

// The program's own folder and the files the editor keeps there.

#include <QString>

namespace kestrin {

// The folder of the running program.
QString programFolder();

// A data file the program ships (the user guide): the copy in the program's folder when
// there is one (build tree, portable copy), else the one in the installation's data folder.
// The same rule as the library's for its sky and sun images, by the same code.
QString dataFile(const QString& name);

// Where the catalogue lives: "kestrin.dre" in the program's folder when the program runs
// from a self-contained folder that is writable, else (an installed program) in the user's
// data folder (created when missing).
QString catalogueLocation();

} // namespace kestrin
