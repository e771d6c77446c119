/*
 * Resolves data file names to paths. It looks first beside the shared library that holds this code
 * and then beside the running executable. If the file is in neither, it returns a path relative to
 * the library folder, without checking that the file exists.
 */
#include "orvix/datafiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <dlfcn.h>

namespace orvix {

QString libraryFolder() {
    Dl_info info{};
    // dladdr on one of this library's own functions gives the path of the loaded file that
    // contains it. If that fails, the executable's folder is used.
    if (dladdr(reinterpret_cast<void*>(&libraryFolder), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
    return QCoreApplication::applicationDirPath();
}

QString dataFilePath(const QString& fileName) {
    const QString library = libraryFolder();
    QStringList beside{library};
    // applicationDirPath needs an application object, so without one only the library folder is
    // searched.
    if (QCoreApplication::instance()) beside << QCoreApplication::applicationDirPath();
    for (const QString& folder : beside) {
        const QString path = QDir(folder).filePath(fileName);
        if (QFileInfo::exists(path)) return path;
    }
    // The fallback is returned even if no file is there; cleanPath resolves the relative steps in
    // the configured folder name.
    return QDir::cleanPath(library + QStringLiteral("/" ORVIX_DATA_FROM_LIBRARY "/") + fileName);
}

} // namespace orvix
