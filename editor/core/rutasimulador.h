#pragma once

// Where the simulator is installed: the start of the open dialog's search for route files.

#include "core/dialogs.h"

#include <QString>

namespace kestrin {

// The folder that the simulator's registry value names (on this side, the Wine prefix's),
// as a native folder ending with "/", letter case resolved against the disk. Empty when the
// value is missing or cannot be read.
QString registryInstallFolder();

// True when both "train.exe" and "launcher.exe" lie directly in `folder`, letter case aside.
bool isMstsFolder(const QString& folder);

// The install folder: the registry's when it is usable, else the "rutamsts" setting's when it
// is usable (returned as stored). Otherwise the user is told why and the result is empty.
// Looked up afresh at every call.
QString rutasimulador(Dialogs& dialogs, QWidget* parent = nullptr);

} // namespace kestrin
