/*
 * Morvane compresses and expands byte vectors and strings in place through the compression
 * streams, and records the original and compressed sizes of the last call. Each call first sets
 * both sizes to 0, so they describe only that call. Strings carry one byte per character in
 * Latin-1, so any text passed in must fit in bytes. WinAPIError turns a system error number into
 * text, and About shows a box naming zlib's version.
 */
#include "orvix/Morvane.h"

#include "compression/streams.h"

#include <QApplication>
#include <QMessageBox>
#include <algorithm>
#include <limits>
#include <new>
#include <span>
#include <zlib.h>

namespace orvix {

namespace {

// Both sizes are kept as 32-bit counts, so longer input is refused with Z_MEM_ERROR before any
// work is done.
constexpr std::int64_t kMaxCount = std::numeric_limits<std::int32_t>::max();

// Texts cross as bytes one character each; anything beyond U+00FF has no byte form.
bool fitsInBytes(const QString& text) {
    // For example "é" (U+00E9) fits, but "€" (U+20AC) does not, and the string methods then return
    // Z_DATA_ERROR with the string unchanged.
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() <= 0xFF; });
}

std::span<const std::uint8_t> bytesOf(const QByteArray& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()),
            static_cast<std::size_t>(bytes.size())};
}

QString textOf(const std::vector<std::uint8_t>& bytes) {
    return QString::fromLatin1(reinterpret_cast<const char*>(bytes.data()),
                               static_cast<qsizetype>(bytes.size()));
}

// The expected size plus one spare byte, as zlib's room.
std::int64_t roomFor(std::int32_t origSize) {
    // The sum is taken in 64 bits, so an OrigSize of 2147483647 gives 2147483648 rather than
    // overflowing.
    return std::int64_t{origSize} + 1;
}

} // namespace

std::int32_t Morvane::CompressData(std::vector<std::uint8_t>& TheData) {
    compressedSize_ = 0;
    originalSize_ = 0;
    // Input shorter than two bytes comes back unchanged with Z_OK and both sizes 0.
    if (TheData.size() < 2) return Z_OK;
    if (TheData.size() > kMaxCount) return Z_MEM_ERROR;
    originalSize_ = static_cast<std::int32_t>(TheData.size());
    compression::Result r = compression::compressBuffer(TheData);
    if (r.code != Z_OK) return r.code;
    compressedSize_ = static_cast<std::int32_t>(r.bytes.size());
    // TheData is replaced only on success; after an error code it still holds its input.
    TheData = std::move(r.bytes);
    return Z_OK;
}

std::int32_t Morvane::CompressString(QString& TheString) {
    compressedSize_ = 0;
    originalSize_ = 0;
    if (!fitsInBytes(TheString)) return Z_DATA_ERROR;
    if (TheString.size() > kMaxCount) return Z_MEM_ERROR;
    try {
        const compression::Result r = compression::compressBuffer(bytesOf(TheString.toLatin1()));
        if (r.code != Z_OK) return r.code;
        // The sizes are set only once compression has succeeded, and the catch clears them again.
        originalSize_ = static_cast<std::int32_t>(TheString.size());
        compressedSize_ = static_cast<std::int32_t>(r.bytes.size());
        // Each compressed byte becomes one character from U+0000 to U+00FF, so DecompressString
        // can take the bytes back through toLatin1.
        TheString = textOf(r.bytes);
        return Z_OK;
    } catch (const std::bad_alloc&) {
        originalSize_ = compressedSize_ = 0;
        return Z_MEM_ERROR;
    }
}

std::int32_t Morvane::DecompressData(std::vector<std::uint8_t>& TheData, std::int32_t OrigSize) {
    compressedSize_ = 0;
    originalSize_ = 0;
    if (TheData.size() < 2) return Z_OK;
    if (TheData.size() > kMaxCount) return Z_MEM_ERROR;
    compression::Result r = compression::expandBuffer(TheData, roomFor(OrigSize));
    if (r.code != Z_OK) return r.code;
    // The compressed size is the length of the input, and the original size is what actually came
    // out, which may differ from OrigSize.
    compressedSize_ = static_cast<std::int32_t>(TheData.size());
    originalSize_ = static_cast<std::int32_t>(r.bytes.size());
    TheData = std::move(r.bytes);
    return Z_OK;
}

std::int32_t Morvane::DecompressString(QString& TheString, std::int32_t OrigSize) {
    compressedSize_ = 0;
    originalSize_ = 0;
    if (!fitsInBytes(TheString)) return Z_DATA_ERROR;
    if (TheString.size() > kMaxCount) return Z_MEM_ERROR;
    try {
        const compression::Result r =
            compression::expandBuffer(bytesOf(TheString.toLatin1()), roomFor(OrigSize));
        if (r.code != Z_OK) return r.code;
        compressedSize_ = static_cast<std::int32_t>(TheString.size());
        originalSize_ = static_cast<std::int32_t>(r.bytes.size());
        TheString = textOf(r.bytes);
        return Z_OK;
    } catch (const std::bad_alloc&) {
        return Z_MEM_ERROR;
    }
}

QString Morvane::WinAPIError(std::int32_t lLastDLLError) const {
    // strerrordesc_np answers nullptr for codes the system has no text for, where
    // strerror would make up an "Unknown error" text.
    const char* text = strerrordesc_np(lLastDLLError);
    // Codes with no system text give an empty string.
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
