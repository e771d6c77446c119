/*
 * Turns raw pixel data and image files into device textures. D3DXLoadSurfaceFromMemory decodes a
 * source rectangle into a 32-bit QImage, using squish for DXT blocks or direct unpacking for 16-
 * and 32-bit formats. fillLevel then scales that image to one level's size, and encodeLevel packs
 * it back into the texture's own format. D3DXCreateTextureFromFile reads the whole file and picks
 * the DDS reader, the TGA reader by file suffix, or Qt's own loaders. A DDS file whose mip levels
 * can be kept is uploaded as stored; in every other case a full chain is built from the top image,
 * with sides rounded up to powers of two when the device caps demand it.
 */
#include "d3dx/image_readers.h"
#include "orvix/d3dx.h"
#include "shape/container.h"

#include <QFileInfo>
#include <cstring>
#include <squish.h>

namespace orvix {
namespace {

// These formats are stored as 4x4 texel blocks and need squish to decode and encode.
bool isBlock(D3DFORMAT f) {
    return f == D3DFMT_DXT1 || f == D3DFMT_DXT3 || f == D3DFMT_DXT5;
}
// Anything that is not DXT1 or DXT3 maps to DXT5, so only block formats may be passed here.
int squishFlag(D3DFORMAT f) {
    return f == D3DFMT_DXT1 ? squish::kDxt1 : f == D3DFMT_DXT3 ? squish::kDxt3 : squish::kDxt5;
}

// Widens each channel to 8 bits so that the largest stored value becomes 255. Five-bit values are
// scaled by 255/31 (31 gives 255, 16 gives 131) and four-bit values by 17 (8 gives 136). In
// A1R5G5B5 the top bit gives alpha 255 or 0; R5G6B5 is always opaque.
QRgb decode16(D3DFORMAT f, unsigned v) {
    switch (f) {
    case D3DFMT_A1R5G5B5:
        return qRgba(int(((v >> 10) & 31) * 255 / 31), int(((v >> 5) & 31) * 255 / 31),
                     int((v & 31) * 255 / 31), (v & 0x8000) ? 255 : 0);
    case D3DFMT_A4R4G4B4:
        return qRgba(int(((v >> 8) & 15) * 17), int(((v >> 4) & 15) * 17), int((v & 15) * 17),
                     int(((v >> 12) & 15) * 17));
    default: // R5G6B5
        return qRgb(int(((v >> 11) & 31) * 255 / 31), int(((v >> 5) & 63) * 255 / 63),
                    int((v & 31) * 255 / 31));
    }
}

// The source rectangle as a 32-bit image, or a null image when it does not fit the data.
QImage decodeSource(const std::byte* src, std::size_t srcSize, D3DFORMAT format, UINT pitch,
                    const RECT& r) {
    // Negative or empty rectangles are rejected before the casts to UINT below, which would
    // otherwise turn them into huge values.
    if (r.left < 0 || r.top < 0 || r.right <= r.left || r.bottom <= r.top) return {};
    const UINT w = UINT(r.right - r.left), h = UINT(r.bottom - r.top);
    if (isBlock(format)) {
        // Decode whole blocks covering the rectangle, then cut it out.
        const UINT bx0 = UINT(r.left) / 4, by0 = UINT(r.top) / 4;
        // The block range is rounded outward to whole blocks. For example, left 5 and right 11
        // give block columns 1 to 2, which cover pixels 4 to 11.
        const UINT bx1 = (UINT(r.right) + 3) / 4, by1 = (UINT(r.bottom) + 3) / 4;
        // A DXT1 block holds 8 bytes; DXT3 and DXT5 blocks hold 16.
        const std::size_t blockBytes = format == D3DFMT_DXT1 ? 8 : 16;
        // The last block column of the rectangle has to fit inside one row of the source.
        if (std::size_t(bx1) * blockBytes > pitch) return {};
        // The end of the last block used has to lie inside the data. by1 is at least 1 here,
        // because bottom is greater than top and top is not negative.
        if ((std::size_t(by1) - 1) * pitch + std::size_t(bx1) * blockBytes > srcSize) return {};
        QImage whole(int((bx1 - bx0) * 4), int((by1 - by0) * 4), QImage::Format_ARGB32);
        if (whole.isNull()) return {};
        // squish decompresses one block into 16 pixels of 4 RGBA bytes each.
        unsigned char rgba[64];
        for (UINT by = by0; by < by1; ++by)
            for (UINT bx = bx0; bx < bx1; ++bx) {
                squish::Decompress(rgba, src + std::size_t(by) * pitch + bx * blockBytes,
                                   squishFlag(format));
                for (int py = 0; py < 4; ++py) {
                    auto* line = reinterpret_cast<QRgb*>(whole.scanLine(int((by - by0) * 4) + py));
                    for (int px = 0; px < 4; ++px) {
                        const unsigned char* p = rgba + (py * 4 + px) * 4;
                        // squish writes R, G, B, A bytes, which qRgba packs into a QRgb.
                        line[(bx - bx0) * 4 + px] = qRgba(p[0], p[1], p[2], p[3]);
                    }
                }
            }
        // Cuts the rectangle out of the whole-block image. For example, left 5 in block column 1
        // starts at x = 1.
        return whole.copy(int(UINT(r.left) - bx0 * 4), int(UINT(r.top) - by0 * 4), int(w), int(h));
    }
    UINT bpp;
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        bpp = 4;
        break;
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_R5G6B5:
        bpp = 2;
        break;
    // Formats with no case here give a null image, which callers report as invalid.
    default:
        return {};
    }
    // Same bounds rules as for blocks: the right edge has to fit the pitch, and the last row read
    // has to end inside the data.
    if (std::size_t(r.right) * bpp > pitch) return {};
    if ((std::size_t(r.bottom) - 1) * pitch + std::size_t(r.right) * bpp > srcSize) return {};
    QImage out(int(w), int(h), QImage::Format_ARGB32);
    if (out.isNull()) return {};
    for (UINT y = 0; y < h; ++y) {
        const std::byte* row =
            src + std::size_t(UINT(r.top) + y) * pitch + std::size_t(r.left) * bpp;
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(int(y)));
        for (UINT x = 0; x < w; ++x) {
            if (bpp == 4) {
                std::uint32_t v;
                std::memcpy(&v, row + x * 4, 4);
                // A8R8G8B8 words share QRgb's 0xAARRGGBB layout. X8R8G8B8 has its unused byte
                // forced to opaque so it cannot make texels transparent.
                line[x] = format == D3DFMT_X8R8G8B8 ? (v | 0xFF000000u) : v;
            } else {
                std::uint16_t v;
                std::memcpy(&v, row + x * 2, 2);
                line[x] = decode16(format, v);
            }
        }
    }
    return out;
}

// Packs a 32-bit image into the bytes of a texture level.
std::vector<std::byte> encodeLevel(const QImage& img, D3DFORMAT format) {
    // The level is sized by Texture::levelSize for the target format, so the result matches what
    // SetLevelData expects.
    const int w = img.width(), h = img.height();
    std::vector<std::byte> out(Texture::levelSize(format, UINT(w), UINT(h)));
    if (isBlock(format)) {
        // squish takes tightly packed R, G, B, A bytes, so QRgb pixels are unpacked into that
        // order first.
        std::vector<unsigned char> rgba(std::size_t(w) * h * 4);
        for (int y = 0; y < h; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                unsigned char* p = rgba.data() + (std::size_t(y) * w + x) * 4;
                p[0] = uchar(qRed(line[x]));
                p[1] = uchar(qGreen(line[x]));
                p[2] = uchar(qBlue(line[x]));
                p[3] = uchar(qAlpha(line[x]));
            }
        }
        squish::CompressImage(rgba.data(), w, h, out.data(), squishFlag(format));
        return out;
    }
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb c = line[x];
            const std::size_t i = std::size_t(y) * w + x;
            switch (format) {
            case D3DFMT_A8R8G8B8:
            case D3DFMT_X8R8G8B8: {
                // Stored unchanged, because QRgb already has the A8R8G8B8 layout. X8R8G8B8 keeps
                // the alpha byte as it is.
                const std::uint32_t v = c;
                std::memcpy(out.data() + i * 4, &v, 4);
                break;
            }
            case D3DFMT_A1R5G5B5: {
                const std::uint16_t v =
                    std::uint16_t((qAlpha(c) >= 128 ? 0x8000 : 0) | (qRed(c) >> 3) << 10 |
                                  (qGreen(c) >> 3) << 5 | (qBlue(c) >> 3));
                std::memcpy(out.data() + i * 2, &v, 2);
                break;
            }
            case D3DFMT_A4R4G4B4: {
                // Each channel keeps its top four bits, with alpha in the highest nibble.
                const std::uint16_t v = std::uint16_t((qAlpha(c) >> 4) << 12 | (qRed(c) >> 4) << 8 |
                                                      (qGreen(c) >> 4) << 4 | (qBlue(c) >> 4));
                std::memcpy(out.data() + i * 2, &v, 2);
                break;
            }
            case D3DFMT_R5G6B5: {
                // Green keeps six bits (shift by 2) while red and blue keep five, matching the
                // 5-6-5 layout.
                const std::uint16_t v =
                    std::uint16_t((qRed(c) >> 3) << 11 | (qGreen(c) >> 2) << 5 | (qBlue(c) >> 3));
                std::memcpy(out.data() + i * 2, &v, 2);
                break;
            }
            default:
                break;
            }
        }
    }
    return out;
}

// Fills one level from an image of any size. The image is rescaled to the level's size: NONE and
// POINT filters use nearest-pixel scaling, every other filter uses smooth scaling. It is then
// packed in the texture's format and uploaded.
HRESULT fillLevel(Texture& texture, UINT level, const QImage& source, DWORD filter) {
    const int w = int(texture.levelWidth(level)), h = int(texture.levelHeight(level));
    QImage img = source;
    if (img.size() != QSize(w, h)) {
        const auto mode = filter == D3DX_FILTER_NONE || filter == D3DX_FILTER_POINT
                              ? Qt::FastTransformation
                              : Qt::SmoothTransformation;
        img = source.scaled(w, h, Qt::IgnoreAspectRatio, mode);
    }
    // ARGB32 lets encodeLevel read each pixel as a QRgb straight from the scanlines.
    img = img.convertToFormat(QImage::Format_ARGB32);
    const auto bytes = encodeLevel(img, texture.Format());
    return texture.SetLevelData(level, bytes.data(), bytes.size());
}

// Smallest power of two not below v. For example, 300 gives 512, 256 stays 256 and 0 gives 1.
UINT roundUpPow2(UINT v) {
    UINT p = 1;
    while (p < v)
        p <<= 1;
    return p;
}

} // namespace

HRESULT D3DXLoadSurfaceFromMemory(Texture& texture, UINT level, const void* src,
                                  std::size_t srcSize, D3DFORMAT srcFormat, UINT srcPitch,
                                  const RECT& srcRect, DWORD filter) {
    // The level has to exist in the texture before anything is decoded.
    if (!src || level >= texture.GetLevelCount()) return D3DERR_INVALIDCALL;
    const QImage img =
        decodeSource(static_cast<const std::byte*>(src), srcSize, srcFormat, srcPitch, srcRect);
    // A null image means the rectangle does not fit the data or the format has no decoder.
    if (img.isNull()) return D3DERR_INVALIDCALL;
    return fillLevel(texture, level, img, filter);
}

HRESULT D3DXCreateTextureFromFile(Device& device, const QString& fileName, TexturePtr& texture) {
    // Cleared first, so every failure path below leaves the caller without a texture.
    texture.reset();
    if (fileName.isEmpty()) return D3DXERR_INVALIDDATA; // no image named: nothing to open
    // Read as shapes are: regular files only, so a named pipe never blocks the window.
    constexpr std::int64_t kMaxFile = 256 * 1024 * 1024;
    ErrorCode readError{};
    const auto file = shape::readWholeFile(fileName, readError, kMaxFile);
    if (!file) return D3DXERR_INVALIDDATA;
    // A QByteArray over the same bytes without a copy for Qt's loaders; it stays valid while file
    // lives, which is to the end of this function.
    const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(file->data()),
                                                    qsizetype(file->size()));
    const auto bytes = std::as_bytes(std::span(file->data(), file->size()));

    D3DCAPS8 caps;
    device.GetDeviceCaps(caps);
    // When set, the device takes only power-of-two sides, so images are rounded up below.
    const bool pow2 = caps.TextureCaps & D3DPTEXTURECAPS_POW2;

    QImage image;
    QString error;
    if (detail::isDds(bytes)) {
        detail::DdsImage dds;
        if (!detail::readDds(bytes, dds, error)) return D3DXERR_INVALIDDATA;
        // The file's own levels are usable only when no rounding is needed: either the device
        // takes any size, or both sides are already powers of two.
        const bool keepLevels =
            !pow2 || (roundUpPow2(dds.width) == dds.width && roundUpPow2(dds.height) == dds.height);
        if (keepLevels && dds.levels.size() > 1) {
            TexturePtr t;
            // As many levels as the file holds; each is uploaded as stored, with no decoding.
            HRESULT hr = device.CreateTexture(dds.width, dds.height, UINT(dds.levels.size()), 0,
                                              dds.format, D3DPOOL_MANAGED, t);
            if (FAILED(hr)) return hr;
            for (UINT l = 0; l < t->GetLevelCount(); ++l)
                if (FAILED(hr = t->SetLevelData(l, dds.levels[l].data(), dds.levels[l].size())))
                    return hr;
            texture = std::move(t);
            return D3D_OK;
        }
        // One level: build the chain from it in the file's own format.
        const UINT w = pow2 ? roundUpPow2(dds.width) : dds.width;
        const UINT h = pow2 ? roundUpPow2(dds.height) : dds.height;
        TexturePtr t;
        // A level count of 0 is the Direct3D way of asking for every level; the chain keeps the
        // file's format.
        HRESULT hr = device.CreateTexture(w, h, 0, 0, dds.format, D3DPOOL_MANAGED, t);
        if (FAILED(hr)) return hr;
        // Row pitch of the top level as the DDS reader delivers it: whole blocks for DXT, or 4
        // bytes per pixel for formats it has turned into A8R8G8B8. For example, a DXT1 image 10
        // wide has 3 blocks of 8 bytes, giving 24.
        const UINT pitch = isBlock(dds.format) ? std::max(1u, (dds.width + 3) / 4) *
                                                     (dds.format == D3DFMT_DXT1 ? 8 : 16)
                                               : dds.width * 4;
        const RECT r{0, 0, std::int32_t(dds.width), std::int32_t(dds.height)};
        // Decoded at the file's own size; fillLevel then scales it to each level of the rounded
        // texture.
        const QImage top =
            decodeSource(dds.levels[0].data(), dds.levels[0].size(), dds.format, pitch, r);
        if (top.isNull()) return D3DXERR_INVALIDDATA;
        for (UINT l = 0; l < t->GetLevelCount(); ++l)
            if (FAILED(hr = fillLevel(*t, l, top, D3DX_FILTER_BOX))) return hr;
        texture = std::move(t);
        return D3D_OK;
    }
    // TGA is recognised by suffix alone, in any letter case. Every other non-DDS file goes to Qt,
    // which detects the format from the data.
    if (QFileInfo(fileName).suffix().compare(QLatin1String("tga"), Qt::CaseInsensitive) == 0) {
        if (!detail::readTga(bytes, image, error)) return D3DXERR_INVALIDDATA;
    } else if (!image.loadFromData(data)) {
        return D3DXERR_INVALIDDATA;
    }
    // The same side limit the custom readers apply, checked here for images decoded by Qt.
    if (image.width() > int(detail::kMaxImageSide) || image.height() > int(detail::kMaxImageSide))
        return D3DXERR_INVALIDDATA;
    image = image.convertToFormat(QImage::Format_ARGB32);
    const UINT w = pow2 ? roundUpPow2(UINT(image.width())) : UINT(image.width());
    const UINT h = pow2 ? roundUpPow2(UINT(image.height())) : UINT(image.height());
    TexturePtr t;
    // Images from TGA or Qt always become A8R8G8B8 textures with a full chain.
    HRESULT hr = device.CreateTexture(w, h, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, t);
    if (FAILED(hr)) return hr;
    for (UINT l = 0; l < t->GetLevelCount(); ++l)
        if (FAILED(hr = fillLevel(*t, l, image, D3DX_FILTER_BOX))) return hr;
    texture = std::move(t);
    return D3D_OK;
}

} // namespace orvix
