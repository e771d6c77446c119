// The Wine prefix as the library and the editor read it: registry values, both registry
// views of the machine key, and drive letters both ways.
#include "orvix/wine.h"
#include "touch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace orvix;
using test::touch;

TEST(WineRegistry, ReadsEscapedStringValues) {
    QTemporaryDir root;
    const QString reg = root.filePath(QStringLiteral("system.reg"));
    // The same value name under another key must not be picked up; the #time line and the dword
    // value sit among the strings to be skipped.
    touch(reg, "WINE REGISTRY Version 2\n"
               ";; All keys relative to \\\\Machine\n\n"
               "[Software\\\\Other] 1700000000\n"
               "\"Path\"=\"C:\\\\wrong\\\\\"\n\n"
               "[Software\\\\Microsoft\\\\Microsoft Games\\\\Train Simulator\\\\1.0] 1700000000\n"
               "#time=1d9f0e1a2b3c4d5\n"
               "\"Other\"=dword:00000001\n"
               "\"PATH\"=\"C:\\\\Juegos\\\\Caf\\x00e9 \\\"A\\\"\\\\\"\n"
               "\"Expand\"=str(2):\"%ProgramFiles%\\\\x\"\n");
    // The key is given in lower case with single backslashes, yet it matches the file's mixed-case
    // section, whose backslashes are doubled.
    const QString key =
        QStringLiteral("software\\microsoft\\microsoft games\\train simulator\\1.0");
    // "Path" finds "PATH", and the escapes are undone: a doubled backslash gives one, \" gives a
    // quote and \x00e9 gives é.
    EXPECT_EQ(wine::registryValue(reg, key, QStringLiteral("Path")),
              QStringLiteral("C:\\Juegos\\Café \"A\"\\"));
    // A str(2) value is read as a plain string, with %ProgramFiles% left unexpanded.
    EXPECT_EQ(wine::registryValue(reg, key, QStringLiteral("Expand")), u"%ProgramFiles%\\x");
    // A dword value yields no string, the same as a missing name.
    EXPECT_FALSE(wine::registryValue(reg, key, QStringLiteral("Other")));
    EXPECT_FALSE(wine::registryValue(reg, key, QStringLiteral("Missing")));
    // A named pipe in the registry's place would wait for a writer for ever.
    const QString pipe = root.filePath(QStringLiteral("pipe.reg"));
    // mkfifo returning 0 means the pipe exists; registryValue must return nothing instead of
    // blocking on it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    EXPECT_FALSE(wine::registryValue(pipe, key, QStringLiteral("Path")));
    EXPECT_FALSE(wine::registryValue(root.filePath(QStringLiteral("none.reg")), key,
                                     QStringLiteral("Path")));
}

TEST(WineRegistry, MapsDrivesBothWays) {
    QTemporaryDir root;
    const QString prefix = root.path();
    QDir().mkpath(prefix + QStringLiteral("/drive_c"));
    QDir().mkpath(prefix + QStringLiteral("/dosdevices"));
    QDir().mkpath(prefix + QStringLiteral("/datos"));
    // Drives come from the dosdevices links: z: points at the root and d: at the prefix's datos
    // folder.
    QFile::link(QStringLiteral("/"), prefix + QStringLiteral("/dosdevices/z:"));
    QFile::link(prefix + QStringLiteral("/datos"), prefix + QStringLiteral("/dosdevices/d:"));

    // No dosdevices/c: here, so drive_c stands in for it.
    EXPECT_EQ(wine::nativePath(prefix, QStringLiteral("C:\\Program Files\\MSTS")),
              prefix + QStringLiteral("/drive_c/Program Files/MSTS"));
    // A lower-case letter works, and the result runs through the link itself rather than its
    // target.
    EXPECT_EQ(wine::nativePath(prefix, QStringLiteral("d:\\rutas")),
              prefix + QStringLiteral("/dosdevices/d:/rutas"));
    // A UNC path has no drive letter, so there is no native path.
    EXPECT_FALSE(wine::nativePath(prefix, QStringLiteral("\\\\servidor\\msts")));

    // The file is created first, and the path returned uses an upper-case drive letter.
    touch(prefix + QStringLiteral("/datos/mi ruta/shapes/casa.s"));
    EXPECT_EQ(wine::windowsPath(prefix, prefix + QStringLiteral("/datos/mi ruta/shapes/casa.s")),
              QStringLiteral("D:\\mi ruta\\shapes\\casa.s")); // the deepest drive wins over z:
    // A file outside datos is matched only by z:, so the result is Z: followed by the path with
    // slashes turned to backslashes.
    const QString elsewhere = QDir(prefix).canonicalPath() + QStringLiteral("/otro.s");
    EXPECT_EQ(wine::windowsPath(prefix, elsewhere),
              QStringLiteral("Z:") + QString(elsewhere).replace(u'/', u'\\'));
}

TEST(WineRegistry, MachineValuesAreAlsoFoundInThe32BitView) {
    QTemporaryDir root;
    touch(root.filePath(QStringLiteral("system.reg")),
          "WINE REGISTRY Version 2\n\n"
          "[Software\\\\Wow6432Node\\\\Vendor\\\\Tool] 1\n"
          "\"Path\"=\"C:\\\\tool\"\n"
          "[Software\\\\Vendor\\\\Both] 1\n"
          "\"Path\"=\"native\"\n"
          "[Software\\\\Wow6432Node\\\\Vendor\\\\Both] 1\n"
          "\"Path\"=\"32-bit\"\n");
    // Key and value name match regardless of case; a key present only under Wow6432Node is still
    // found.
    EXPECT_EQ(wine::machineValue(root.path(), QStringLiteral("SOFTWARE\\Vendor\\Tool"),
                                 QStringLiteral("path")),
              u"C:\\tool");
    // When both views hold the key, the value from the native view wins.
    EXPECT_EQ(wine::machineValue(root.path(), QStringLiteral("Software\\Vendor\\Both"),
                                 QStringLiteral("Path")),
              u"native");
    EXPECT_FALSE(wine::machineValue(root.path(), QStringLiteral("Software\\Vendor\\None"),
                                    QStringLiteral("Path")));
}
