#pragma once

#include "orvix/export.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace orvix {

// Whole-buffer compression in memory with zlib's one-shot calls. Every operation returns
// zlib's code unchanged (0 success, -3 data error, -4 out of memory, -5 output too small),
// leaves the caller's data untouched when it fails, and sets the two counters to describe
// the call it just made.
class ORVIX_API Morvane {
public:
    // Compresses the buffer in place. Buffers of fewer than two bytes are left alone (0).
    std::int32_t CompressData(std::vector<std::uint8_t>& TheData);
    // The same on a text whose characters are taken as bytes (U+0000 to U+00FF); the
    // result holds one character per compressed byte. A text with a character beyond
    // U+00FF cannot be taken as bytes without loss and is refused with -3.
    std::int32_t CompressString(QString& TheString);
    // Expands the buffer in place; OrigSize is the expected expanded length (one byte
    // more is tolerated). Buffers of fewer than two bytes are left alone (0).
    std::int32_t DecompressData(std::vector<std::uint8_t>& TheData, std::int32_t OrigSize);
    // The same on a text of one character per compressed byte.
    std::int32_t DecompressString(QString& TheString, std::int32_t OrigSize);

    std::int32_t CompressedSize() const { return compressedSize_; }
    std::int32_t OriginalSize() const { return originalSize_; }

    // The system's message text for an error code, or "" for a code it does not know.
    QString WinAPIError(std::int32_t lLastDLLError) const;
    // Shows what the component is in an information box (when the host runs widgets).
    std::int32_t About();

private:
    std::int32_t compressedSize_ = 0;
    std::int32_t originalSize_ = 0;
};

} // namespace orvix
