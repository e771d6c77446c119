#pragma once

// The pieces of a Wine installation read on this side: the prefix, its registry files and the
// mapping between its drive letters and native folders. That is where the simulator and the
// Windows programs it comes with live here; the library and the editor both read them
// through these functions.

#include "orvix/export.h"

#include <QString>
#include <optional>

namespace orvix::wine {

// $WINEPREFIX, or ~/.wine when it is not set.
ORVIX_API QString prefix();

// A string value of a Wine registry file (system.reg, user.reg). `key` is written with single
// backslashes ("Software\Microsoft\..."); key and value names count letter case aside.
// Empty when the file, the key or the value is missing or the value is not a string.
ORVIX_API std::optional<QString> registryValue(const QString& registryFile, const QString& key,
                                               const QString& name);

// A value of the machine-wide registry (the prefix's system.reg), `key` below
// HKEY_LOCAL_MACHINE. A key under "Software\" is also looked for below
// "Software\Wow6432Node\", where 32-bit installers write in a 64-bit prefix.
ORVIX_API std::optional<QString> machineValue(const QString& prefix, const QString& key,
                                              const QString& name);

// "C:\Program Files\x" -> "<prefix>/dosdevices/c:/Program Files/x" ("drive_c" stands in for
// a missing c:). Not resolved against the disk. Empty for paths without a drive letter.
ORVIX_API std::optional<QString> nativePath(const QString& prefix, const QString& windowsPath);

// The other way, for handing a native file to a Windows program: the drive whose folder holds
// the file, then the rest with backslashes. Empty when no drive of the prefix holds it.
ORVIX_API std::optional<QString> windowsPath(const QString& prefix, const QString& nativePath);

} // namespace orvix::wine
