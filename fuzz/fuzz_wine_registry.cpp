// The Wine registry reader on an arbitrary system.reg: it finds a value or declines, for
// plain and Wow6432Node keys, whatever the file holds.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <orvix/wine.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QTemporaryDir prefix;
    static const QString file = prefix.filePath(QStringLiteral("system.reg"));
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly)) return 0;
        out.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    const auto value = orvix::wine::machineValue(
        prefix.path(), QStringLiteral("Software\\Microsoft\\Shared Tools\\MSINFO"),
        QStringLiteral("PATH"));
    if (value) (void)orvix::wine::nativePath(prefix.path(), *value);
    return 0;
}
