#pragma once

#include <QTemporaryDir>

namespace kestrin::test {

// Settings and the Wine prefix live in a temporary home for the whole run; one instance must
// be in place before the first settings access fixes the configuration folder.
struct TemporaryHome {
    QTemporaryDir dir;
    TemporaryHome() {
        qputenv("HOME", dir.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (dir.path() + QStringLiteral("/config")).toUtf8());
        qputenv("WINEPREFIX", (dir.path() + QStringLiteral("/wine")).toUtf8());
    }
};

} // namespace kestrin::test
