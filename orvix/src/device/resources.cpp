/*
 * Keeps device resources as byte arrays in memory. Vertex and index buffers each hold one array,
 * and a texture holds one zero-filled array per mip level, sized from its format and that level's
 * dimensions. Writes go through SetData or SetLevelData, which check bounds, copy the bytes and
 * call touch(); reads copy bytes out or give a view of a level. When a Resource with a GL name is
 * destroyed, it does not delete the name itself. It queues the name on the GL state's dead texture
 * or dead buffer list, so the GL objects are deleted where that list is drained.
 */
#include "device/gl_state.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace orvix {

// Gives the raw bit pattern of f, so a float can travel in a DWORD and come back unchanged through
// bitsFloat.
DWORD floatBits(float f) {
    return std::bit_cast<DWORD>(f);
}
float bitsFloat(DWORD d) {
    return std::bit_cast<float>(d);
}

Resource::~Resource() {
    // A zero name means no GL object was made, so there is nothing to queue.
    if (!glName_) return;
    // gl_ is weak: if the GL state is already gone the name is dropped. isTexture_ decides which
    // list gets the name.
    if (auto gl = gl_.lock()) (isTexture_ ? gl->deadTextures : gl->deadBuffers).push_back(glName_);
}

namespace {
bool inRange(std::size_t total, UINT offset, UINT size) {
    // Checks that offset and size fit inside total without ever computing offset + size, which
    // could overflow. For example, total 16, offset 12, size 8 is refused because 8 > 4. A zero
    // size at offset == total is accepted.
    return std::size_t(offset) <= total && std::size_t(size) <= total - offset;
}
} // namespace

VertexBuffer::VertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL)
    : bytes_(length), usage_(usage), fvf_(fvf) {}

HRESULT VertexBuffer::SetData(UINT offset, UINT size, const void* data) {
    // A zero-size write with null data passes the check and still counts as a change through
    // touch().
    if (!inRange(bytes_.size(), offset, size) || (size && !data)) return D3DERR_INVALIDCALL;
    if (size) std::memcpy(bytes_.data() + offset, data, size);
    touch();
    return D3D_OK;
}

HRESULT VertexBuffer::GetData(UINT offset, UINT size, void* out) const {
    if (!inRange(bytes_.size(), offset, size) || (size && !out)) return D3DERR_INVALIDCALL;
    if (size) std::memcpy(out, bytes_.data() + offset, size);
    return D3D_OK;
}

IndexBuffer::IndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL)
    : bytes_(length), usage_(usage), format_(format) {}

HRESULT IndexBuffer::SetData(UINT offset, UINT size, const void* data) {
    if (!inRange(bytes_.size(), offset, size) || (size && !data)) return D3DERR_INVALIDCALL;
    if (size) std::memcpy(bytes_.data() + offset, data, size);
    // The write may have changed the largest index, so the cached value from maxIndex must be
    // recomputed.
    maxKnown_ = false;
    touch();
    return D3D_OK;
}

// Scans the whole buffer, not only the parts written so far, and caches the result until the next
// SetData. An empty buffer gives 0.
std::uint32_t IndexBuffer::maxIndex() const {
    if (maxKnown_) return maxIndex_;
    std::uint32_t top = 0;
    // Any format other than D3DFMT_INDEX32 is read as 16-bit indices. Trailing bytes too few for a
    // whole index are ignored.
    if (format_ == D3DFMT_INDEX32) {
        for (std::size_t i = 0; i + 4 <= bytes_.size(); i += 4) {
            std::uint32_t v;
            // memcpy avoids an unaligned read and takes the value in host byte order.
            std::memcpy(&v, bytes_.data() + i, 4);
            top = std::max(top, v);
        }
    } else {
        for (std::size_t i = 0; i + 2 <= bytes_.size(); i += 2) {
            std::uint16_t v;
            std::memcpy(&v, bytes_.data() + i, 2);
            top = std::max<std::uint32_t>(top, v);
        }
    }
    maxIndex_ = top;
    maxKnown_ = true;
    return top;
}

HRESULT IndexBuffer::GetData(UINT offset, UINT size, void* out) const {
    if (!inRange(bytes_.size(), offset, size) || (size && !out)) return D3DERR_INVALIDCALL;
    if (size) std::memcpy(out, bytes_.data() + offset, size);
    return D3D_OK;
}

namespace {
bool isBlockFormat(D3DFORMAT f) {
    return f == D3DFMT_DXT1 || f == D3DFMT_DXT3 || f == D3DFMT_DXT5;
}
// Formats not listed, including the block formats, count as 4 bytes per pixel.
UINT bytesPerPixel(D3DFORMAT f) {
    switch (f) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        return 4;
    case D3DFMT_R8G8B8:
        return 3;
    case D3DFMT_A1R5G5B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_R5G6B5:
        return 2;
    default:
        return 4;
    }
}
} // namespace

std::size_t Texture::levelSize(D3DFORMAT format, UINT width, UINT height) {
    // Block formats store 4x4 pixel blocks of 8 bytes (DXT1) or 16 bytes, rounding partial blocks
    // up. For example, DXT5 at 10x6 is 3*2*16 = 96 bytes. Other formats take width*height*bytes;
    // for example, 16x16 R5G6B5 is 512 bytes.
    if (isBlockFormat(format)) {
        const std::size_t block = format == D3DFMT_DXT1 ? 8 : 16;
        return std::size_t(std::max(1u, (width + 3) / 4)) * std::max(1u, (height + 3) / 4) * block;
    }
    return std::size_t(width) * height * bytesPerPixel(format);
}

UINT Texture::fullChainLength(UINT width, UINT height) {
    // Counts the halvings of the larger side down to 1, plus one level. For example, 100 goes 100,
    // 50, 25, 12, 6, 3, 1, giving 7 levels, and 256x64 gives 9 levels.
    UINT n = 1;
    for (UINT s = std::max(width, height); s > 1; s /= 2)
        ++n;
    return n;
}

Texture::Texture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL)
    : width_(std::max(1u, width)), height_(std::max(1u, height)), format_(format), usage_(usage) {
    // Makes the destructor queue this resource's name on the dead texture list.
    isTexture_ = true;
    const UINT chain = fullChainLength(width_, height_);
    // A levels value of 0 asks for the full chain; a larger request is clamped to the chain
    // length.
    const UINT count = levels == 0 ? chain : std::min(levels, chain);
    levels_.resize(count);
    for (UINT l = 0; l < count; ++l)
        levels_[l].assign(levelSize(format_, levelWidth(l), levelHeight(l)), std::byte{0});
}

UINT Texture::levelWidth(UINT level) const {
    // Each level halves the size but never goes below 1. For example, width 8 at level 5 gives 1.
    return std::max(1u, width_ >> level);
}
UINT Texture::levelHeight(UINT level) const {
    return std::max(1u, height_ >> level);
}

// Gives the bytes in one row. For block formats a row is a row of blocks: DXT1 at width 10 gives
// 3*8 = 24.
UINT Texture::levelPitch(UINT level) const {
    if (isBlockFormat(format_))
        return std::max(1u, (levelWidth(level) + 3) / 4) * (format_ == D3DFMT_DXT1 ? 8 : 16);
    return levelWidth(level) * bytesPerPixel(format_);
}

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC& desc) const {
    if (level >= levels_.size()) return D3DERR_INVALIDCALL;
    desc.Format = format_;
    desc.Type = D3DRTYPE_SURFACE;
    desc.Usage = usage_;
    // The pool is always reported as managed, whatever pool the constructor was given.
    desc.Pool = D3DPOOL_MANAGED;
    desc.Size = UINT(levels_[level].size());
    desc.Width = levelWidth(level);
    desc.Height = levelHeight(level);
    return D3D_OK;
}

HRESULT Texture::SetLevelData(UINT level, const void* data, std::size_t size) {
    // Only whole levels can be set: the size must match the level exactly.
    if (level >= levels_.size() || size != levels_[level].size() || !data)
        return D3DERR_INVALIDCALL;
    std::memcpy(levels_[level].data(), data, size);
    touch();
    return D3D_OK;
}

std::span<const std::byte> Texture::levelBytes(UINT level) const {
    // An out-of-range level gives an empty span. Otherwise the span views the level's own bytes,
    // so later SetLevelData writes show through it.
    if (level >= levels_.size()) return {};
    return levels_[level];
}

} // namespace orvix
