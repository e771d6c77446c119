#include "orvix/Morvane.h"

#include "compression/capacity.h"

#include <QApplication>
#include <QMessageBox>
#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <zlib.h>

namespace orvix {

namespace {

constexpr std::int64_t kMaxCount = std::numeric_limits<std::int32_t>::max();

// Room for the expansion: the caller's expected size plus one spare byte, but never more
// than the compressed bytes can expand to, so a wrong or hostile size costs no memory.
std::int64_t expansionRoom(std::int32_t origSize, std::int64_t compressedLength) {
    const std::int64_t wanted = std::int64_t{origSize} + 1;
    return std::min(wanted, compression::maxExpandedSize(compressedLength));
}

// Texts cross as bytes one character each; anything beyond U+00FF has no byte form.
bool fitsInBytes(const QString& text) {
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() <= 0xFF; });
}

} // namespace

std::int32_t Morvane::CompressData(std::vector<std::uint8_t>& TheData) {
    compressedSize_ = 0;
    originalSize_ = 0;
    if (TheData.size() < 2) return Z_OK;
    const auto n = static_cast<std::int64_t>(TheData.size());
    if (n > kMaxCount) return Z_MEM_ERROR;
    originalSize_ = static_cast<std::int32_t>(n);
    const std::int64_t k = compression::compressCapacity(n);
    if (k < 0) return Z_MEM_ERROR;
    try {
        std::vector<std::uint8_t> out(static_cast<std::size_t>(k));
        uLongf destLen = static_cast<uLongf>(k);
        const int rc = compress(out.data(), &destLen, TheData.data(), static_cast<uLong>(n));
        if (rc != Z_OK) return rc;
        out.resize(destLen);
        TheData = std::move(out);
        compressedSize_ = static_cast<std::int32_t>(destLen);
        return Z_OK;
    } catch (const std::bad_alloc&) {
        return Z_MEM_ERROR;
    }
}

std::int32_t Morvane::CompressString(QString& TheString) {
    compressedSize_ = 0;
    originalSize_ = static_cast<std::int32_t>(std::min<qsizetype>(TheString.size(), kMaxCount));
    const std::int64_t k = compression::compressCapacity(TheString.size());
    if (!fitsInBytes(TheString) || k < 0) {
        originalSize_ = 0;
        return k < 0 ? Z_MEM_ERROR : Z_DATA_ERROR;
    }
    try {
        const QByteArray source = TheString.toLatin1();
        std::vector<std::uint8_t> out(static_cast<std::size_t>(k));
        uLongf destLen = static_cast<uLongf>(k);
        const int rc =
            compress(out.data(), &destLen, reinterpret_cast<const Bytef*>(source.constData()),
                     static_cast<uLong>(source.size()));
        if (rc != Z_OK) {
            originalSize_ = 0;
            return rc;
        }
        TheString = QString::fromLatin1(reinterpret_cast<const char*>(out.data()),
                                        static_cast<qsizetype>(destLen));
        compressedSize_ = static_cast<std::int32_t>(destLen);
        return Z_OK;
    } catch (const std::bad_alloc&) {
        originalSize_ = 0;
        return Z_MEM_ERROR;
    }
}

std::int32_t Morvane::DecompressData(std::vector<std::uint8_t>& TheData, std::int32_t OrigSize) {
    compressedSize_ = 0;
    originalSize_ = 0;
    if (TheData.size() < 2) return Z_OK;
    const auto n = static_cast<std::int64_t>(TheData.size());
    if (n > kMaxCount) return Z_MEM_ERROR;
    compressedSize_ = static_cast<std::int32_t>(n);
    if (OrigSize < 0) { // no room at all: zlib would call that a data error
        compressedSize_ = 0;
        return Z_BUF_ERROR;
    }
    try {
        const std::int64_t room = expansionRoom(OrigSize, n);
        std::vector<std::uint8_t> out(static_cast<std::size_t>(room));
        uLongf destLen = static_cast<uLongf>(room);
        const int rc = uncompress(out.data(), &destLen, TheData.data(), static_cast<uLong>(n));
        if (rc != Z_OK) {
            compressedSize_ = 0;
            return rc;
        }
        out.resize(destLen);
        TheData = std::move(out);
        originalSize_ = static_cast<std::int32_t>(destLen);
        return Z_OK;
    } catch (const std::bad_alloc&) {
        compressedSize_ = 0;
        return Z_MEM_ERROR;
    }
}

std::int32_t Morvane::DecompressString(QString& TheString, std::int32_t OrigSize) {
    compressedSize_ = static_cast<std::int32_t>(std::min<qsizetype>(TheString.size(), kMaxCount));
    originalSize_ = 0;
    if (!fitsInBytes(TheString) || TheString.size() > kMaxCount || OrigSize < 0) {
        compressedSize_ = 0;
        return OrigSize < 0 ? Z_BUF_ERROR : Z_DATA_ERROR;
    }
    try {
        const QByteArray source = TheString.toLatin1();
        const std::int64_t room = expansionRoom(OrigSize, source.size());
        std::vector<std::uint8_t> out(static_cast<std::size_t>(room));
        uLongf destLen = static_cast<uLongf>(room);
        const int rc =
            uncompress(out.data(), &destLen, reinterpret_cast<const Bytef*>(source.constData()),
                       static_cast<uLong>(source.size()));
        if (rc != Z_OK) {
            compressedSize_ = 0;
            return rc;
        }
        TheString = QString::fromLatin1(reinterpret_cast<const char*>(out.data()),
                                        static_cast<qsizetype>(destLen));
        originalSize_ = static_cast<std::int32_t>(destLen);
        return Z_OK;
    } catch (const std::bad_alloc&) {
        compressedSize_ = 0;
        return Z_MEM_ERROR;
    }
}

QString Morvane::WinAPIError(std::int32_t lLastDLLError) const {
    // strerrordesc_np answers nullptr for codes the system has no text for, where
    // strerror would make up an "Unknown error" text.
    const char* text = strerrordesc_np(lLastDLLError);
    return text ? QString::fromLocal8Bit(text) : QString();
}

std::int32_t Morvane::About() {
    // A host without widgets (a command-line tool, a test) gets no box rather than a crash.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QMessageBox::information(
            nullptr, QStringLiteral("Morvane"),
            QStringLiteral("Morvane: compresión y descompresión de datos en memoria.\n"
                           "Componente de orvix, con zlib %1.")
                .arg(QString::fromLatin1(zlibVersion())));
    }
    return 0;
}

} // namespace orvix
