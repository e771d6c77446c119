#include "core/programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <orvix/datafiles.h>

namespace kestrin {

QString programFolder() {
    return QCoreApplication::applicationDirPath();
}

QString dataFile(const QString& name) {
    return orvix::dataFilePath(name);
}

QString catalogueLocation() {
    const QString name = QStringLiteral("kestrin.dre");
    const QString folder = programFolder();
    // Only a self-contained copy (the build tree, a copy run from one folder: the library
    // beside the program) keeps it there. An installed program never writes among the
    // installed files, even when root runs it: the package manager would leave them behind.
    const bool selfContained = QDir(orvix::libraryFolder()) == QDir(folder);
    if (selfContained && QFileInfo(folder).isWritable()) return QDir(folder).filePath(name);
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(data);
    return QDir(data).filePath(name);
}

} // namespace kestrin
