#pragma once

// Where the files shipped with the programs are: the sky and sun images of the viewport,
// the editor's user guide. One rule serves the library and the editor alike.

#include "orvix/export.h"

#include <QString>

namespace orvix {

// The folder of the library itself (of the program when the library is linked into it).
ORVIX_API QString libraryFolder();

// A shipped data file: the copy beside the library or beside the program when there is one
// (the build tree, a copy run from one folder), else the one in the installation's data
// folder, reached from the library's folder by the relative path fixed when it was built,
// so an installed tree still works when it is moved as a whole. The last is returned even
// when missing, so that messages name where the file was expected.
ORVIX_API QString dataFilePath(const QString& fileName);

} // namespace orvix
