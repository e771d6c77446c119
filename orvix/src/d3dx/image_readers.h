#pragma once

// Readers for the image files Qt does not read itself. Both take the whole file in memory,
// check every size against it before reading, and say what is wrong instead of failing
// silently.

#include "orvix/d3dtypes.h"

#include <QImage>
#include <QString>
#include <cstddef>
#include <span>
#include <vector>

namespace orvix::detail {

// A DDS file: DXT1, DXT3 and DXT5 keep their blocks; uncompressed RGB and RGBA (16, 24 or
// 32 bits with channel masks, and 8-bit luminance) become A8R8G8B8. `levels` holds the top
// level and as many complete smaller levels as the file declares and holds.
struct DdsImage {
    D3DFORMAT format = D3DFMT_UNKNOWN;
    UINT width = 0, height = 0;
    std::vector<std::vector<std::byte>> levels;
};

// The largest side accepted from a file, so that no header can ask for more memory than
// an image could sensibly need.
constexpr UINT kMaxImageSide = 16384;

bool readDds(std::span<const std::byte> file, DdsImage& image, QString& error);
bool isDds(std::span<const std::byte> file);

// Uncompressed and run-length TGA, true colour (16, 24, 32 bits) and grey (8 bits).
bool readTga(std::span<const std::byte> file, QImage& image, QString& error);

} // namespace orvix::detail
