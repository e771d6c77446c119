/*
 * Decodes a DDS file held in memory into a DdsImage of one or more mip levels. isDds looks only at
 * the leading magic value, while readDds also checks the header and pixel format sizes, the image
 * sides and the caps before it picks a format. DXT levels are copied as stored, and uncompressed
 * RGB or luminance pixels are expanded through their channel masks into 32-bit ARGB. Levels that
 * run past the end of the file are dropped, and only the first level has to be complete.
 */
#include "d3dx/image_readers.h"
#include "orvix/Device.h"

#include <bit>
#include <cstring>

namespace orvix::detail {
namespace {

constexpr DWORD kMagic = 0x20534444; // "DDS "
// Size fields the header must carry, checked before any other field is trusted.
constexpr DWORD kHeaderSize = 124, kPixelFormatSize = 32;
constexpr DWORD kFlagMipMapCount = 0x20000;
constexpr DWORD kPfAlphaPixels = 0x1, kPfFourCC = 0x4, kPfRgb = 0x40, kPfLuminance = 0x20000;
constexpr DWORD kCaps2CubeMap = 0x200, kCaps2Volume = 0x200000;
// Pixel data begins after the 4-byte magic and the 124-byte header, at offset 128.
constexpr std::size_t kDataOffset = 4 + kHeaderSize;

// Copies 4 bytes from any offset without an alignment requirement; the caller must already have
// checked that they lie inside the span.
DWORD u32(std::span<const std::byte> b, std::size_t at) {
    DWORD v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// Scales a masked channel value to 0..255.
unsigned channel(DWORD pixel, DWORD mask) {
    // A zero mask gives 0. With mask 0xF800, shift is 11 and max is 31, so a field of 31 gives 255
    // and a field of 16 gives 16*255/31 = 131.
    if (!mask) return 0;
    const int shift = std::countr_zero(mask);
    const DWORD max = mask >> shift;
    return unsigned(((pixel & mask) >> shift) * 255u / max);
}

} // namespace

bool isDds(std::span<const std::byte> file) {
    return file.size() >= 4 && u32(file, 0) == kMagic;
}

bool readDds(std::span<const std::byte> file, DdsImage& image, QString& error) {
    // Cleared first, so a failed read never leaves levels from an earlier image behind.
    image = {};
    if (file.size() < kDataOffset || u32(file, 0) != kMagic) {
        error = QStringLiteral("not a DDS file");
        return false;
    }
    if (u32(file, 4) != kHeaderSize || u32(file, 76) != kPixelFormatSize) {
        error = QStringLiteral("DDS header has a wrong size");
        return false;
    }
    const DWORD flags = u32(file, 8);
    const UINT height = u32(file, 12), width = u32(file, 16);
    // The stored mip count counts only when its flag is set; otherwise the file is read as a
    // single level.
    const DWORD declaredMips = (flags & kFlagMipMapCount) ? u32(file, 28) : 1;
    const DWORD pfFlags = u32(file, 80), fourCC = u32(file, 84), bits = u32(file, 88);
    const DWORD rMask = u32(file, 92), gMask = u32(file, 96), bMask = u32(file, 100),
                aMask = u32(file, 104);
    const DWORD caps2 = u32(file, 112);
    if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide) {
        error = QStringLiteral("DDS image size %1 x %2 is out of range").arg(width).arg(height);
        return false;
    }
    if (caps2 & (kCaps2CubeMap | kCaps2Volume)) {
        error = QStringLiteral("DDS cube maps and volumes are not supported");
        return false;
    }

    D3DFORMAT format = D3DFMT_UNKNOWN;
    UINT bytesPerPixel = 0;
    if (pfFlags & kPfFourCC) {
        // DXT formats are FourCC codes, so the header value is compared with the D3DFORMAT
        // constants and then cast to one.
        if (fourCC == D3DFMT_DXT1 || fourCC == D3DFMT_DXT3 || fourCC == D3DFMT_DXT5) {
            format = D3DFORMAT(fourCC);
        } else {
            error = QStringLiteral("DDS compression is not DXT1, DXT3 or DXT5");
            return false;
        }
    } else if (pfFlags & (kPfRgb | kPfLuminance)) {
        if (bits != 8 && bits != 16 && bits != 24 && bits != 32) {
            error = QStringLiteral("DDS pixels of %1 bits are not supported").arg(bits);
            return false;
        }
        // Every uncompressed layout becomes A8R8G8B8; a non-zero bytesPerPixel is the stored size
        // per pixel, and 0 marks a compressed level.
        format = D3DFMT_A8R8G8B8;
        bytesPerPixel = bits / 8;
    } else {
        error = QStringLiteral("DDS pixel format is not supported");
        return false;
    }

    const UINT chain = Texture::fullChainLength(width, height);
    // A declared count of 0 is read as 1, and a count longer than the full chain for these sides
    // is cut back to it.
    const UINT wanted = std::clamp<UINT>(declaredMips == 0 ? 1 : declaredMips, 1, chain);
    std::size_t at = kDataOffset;
    for (UINT level = 0; level < wanted; ++level) {
        // Each level halves the sides but never below 1: for 256 x 64 at level 7, 256>>7 is 2 and
        // 64>>7 is 0, so the level is 2 x 1.
        const UINT w = std::max(1u, width >> level), h = std::max(1u, height >> level);
        const std::size_t stored =
            bytesPerPixel ? std::size_t(w) * h * bytesPerPixel : Texture::levelSize(format, w, h);
        // Comparing with the bytes left avoids overflowing at + stored; at only grows after this
        // check, so it never passes the file size.
        if (stored > file.size() - at) {
            if (level == 0) {
                error = QStringLiteral("DDS file is shorter than its image");
                return false;
            }
            break; // keep the complete levels
        }
        const auto src = file.subspan(at, stored);
        at += stored;
        if (!bytesPerPixel) {
            image.levels.emplace_back(src.begin(), src.end());
            continue;
        }
        std::vector<std::byte> out(std::size_t(w) * h * 4);
        // Without the flag or with a zero alpha mask, every pixel is written fully opaque.
        const bool hasAlpha = (pfFlags & kPfAlphaPixels) && aMask;
        const bool luminance = pfFlags & kPfLuminance;
        for (std::size_t i = 0; i < std::size_t(w) * h; ++i) {
            DWORD pixel = 0;
            // Only bytesPerPixel bytes go into a zeroed DWORD, so the upper bytes stay 0 for 8, 16
            // and 24-bit pixels.
            std::memcpy(&pixel, src.data() + i * bytesPerPixel, bytesPerPixel);
            unsigned r, g, b;
            if (luminance) {
                // Luminance copies one value into all three channels; bits is at least 8 here, so
                // the fallback mask when no red mask is given is 0xFF.
                r = g = b = channel(pixel, rMask ? rMask : 0xFFu >> (8 - std::min<DWORD>(bits, 8)));
            } else {
                r = channel(pixel, rMask);
                g = channel(pixel, gMask);
                b = channel(pixel, bMask);
            }
            const unsigned a = hasAlpha ? channel(pixel, aMask) : 255u;
            const DWORD argb = D3DCOLOR_ARGB(a, r, g, b);
            std::memcpy(out.data() + i * 4, &argb, 4);
        }
        image.levels.push_back(std::move(out));
    }
    // Format and sides are set only once every level read has succeeded.
    image.format = format;
    image.width = width;
    image.height = height;
    return true;
}

} // namespace orvix::detail
