#pragma once

// The pieces of a Wine installation the editor reads: the prefix, its registry files and the
// mapping between its drive letters and native folders. That is where the simulator lives
// when it runs on this side.

#include <QString>
#include <optional>

namespace kestrin::wine {

// $WINEPREFIX, or ~/.wine when it is not set.
QString prefix();

// A string value of a Wine registry file (system.reg, user.reg). `key` is written with single
// backslashes ("Software\Microsoft\..."); key and value names count letter case aside.
// Empty when the file, the key or the value is missing or the value is not a string.
std::optional<QString> registryValue(const QString& registryFile, const QString& key,
                                     const QString& name);

// "C:\Program Files\x" -> "<prefix>/dosdevices/c:/Program Files/x" ("drive_c" stands in for
// a missing c:). Not resolved against the disk. Empty for paths without a drive letter.
std::optional<QString> nativePath(const QString& prefix, const QString& windowsPath);

// The other way, for handing a native file to a Windows program: the drive whose folder holds
// the file, then the rest with backslashes. Empty when no drive of the prefix holds it.
std::optional<QString> windowsPath(const QString& prefix, const QString& nativePath);

} // namespace kestrin::wine
