#include "core/programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kestrin {

QString programFolder() {
    return QCoreApplication::applicationDirPath();
}

QString dataFile(const QString& name) {
    const QDir program(programFolder());
    if (QFileInfo::exists(program.filePath(name))) return program.filePath(name);
    return QDir::cleanPath(program.filePath(QStringLiteral("../share/kestrin/") + name));
}

QString catalogueLocation() {
    const QString name = QStringLiteral("kestrin.dre");
    const QString folder = programFolder();
    if (QFileInfo(folder).isWritable()) return QDir(folder).filePath(name);
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(data);
    return QDir(data).filePath(name);
}

} // namespace kestrin
