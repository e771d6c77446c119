/*
 * Builds the command that opens files in another program, sending Windows executables through wine
 * on other systems, and starts that command detached.
 */
#include "core/programstart.h"

#include <QProcess>
#include <QStandardPaths>
#include <orvix/wine.h>

namespace kestrin {

Launch launchOnFiles(const QString& program, const QStringList& files, const QString& wine) {
#ifdef Q_OS_WIN
    Q_UNUSED(wine);
    return {program, files};
#else
    // Without wine, or for a program not ending in ".exe" in any letter case, the program starts
    // directly on the files.
    if (wine.isEmpty() || !program.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive))
        return {program, files};
    const QString prefix = orvix::wine::prefix();
    QStringList arguments{program};
    // A file that the prefix maps to no drive is passed as its own path.
    for (const QString& file : files)
        arguments.append(orvix::wine::windowsPath(prefix, file).value_or(file));
    return {wine, arguments};
#endif
}

QString wineOnPath() {
    return QStandardPaths::findExecutable(QStringLiteral("wine"));
}

bool DetachedStarter::start(const Launch& launch) {
    return QProcess::startDetached(launch.program, launch.arguments);
}

} // namespace kestrin
