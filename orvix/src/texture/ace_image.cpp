#include "texture/ace_image.h"

#include <algorithm>

namespace orvix::texture {

namespace {

constexpr std::size_t kOffsetTable = 152;

std::uint32_t u32At(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
           std::uint32_t{b[at + 3]} << 24;
}

// Whether [at, at + n) lies inside the payload.
bool inside(std::span<const std::uint8_t> b, std::uint64_t at, std::uint64_t n) {
    return at <= b.size() && n <= b.size() - at;
}

std::optional<AceImage> decodeDxt1(std::span<const std::uint8_t> payload, std::size_t table,
                                   const AceHeader& h) {
    if (!inside(payload, table, 4)) return std::nullopt;
    const std::uint32_t at = u32At(payload, table);
    if (!inside(payload, at, 4)) return std::nullopt;
    const std::uint32_t count = u32At(payload, at);
    const std::uint64_t needed =
        std::uint64_t{std::max(1u, (h.width + 3) / 4)} * std::max(1u, (h.height + 3) / 4) * 8;
    if (count < needed || !inside(payload, std::uint64_t{at} + 4, count)) return std::nullopt;
    AceImage img;
    img.header = h;
    img.pitch = std::max(1u, (h.width + 3) / 4) * 8;
    const auto* first = payload.data() + at + 4;
    img.pixels.assign(first, first + needed);
    return img;
}

std::optional<AceImage> decodePlanes(std::span<const std::uint8_t> payload, std::size_t table,
                                     const AceHeader& h) {
    if (h.channels < 3 || h.channels > 5) return std::nullopt;
    if (!inside(payload, table, std::uint64_t{h.height} * 4)) return std::nullopt;
    const std::size_t w = h.width;
    // The planes of one row: red, green, blue, then the mask (one bit a pixel, whole bytes),
    // then for 5 channels the alpha plane after a mask of w / 8 bytes.
    const std::size_t maskBytes = h.channels == 4 ? (w + 7) / 8 : w / 8;
    const std::size_t rowBytes =
        3 * w + (h.channels == 3 ? 0 : maskBytes) + (h.channels == 5 ? w : 0);
    // Every row of a real image is data of its own. A file whose rows could only be found by
    // pointing many of them at the same bytes describes less than its header claims, and
    // would make a texture far costlier than the file: it is refused.
    const std::uint64_t tableEnd = table + std::uint64_t{h.height} * 4;
    if (std::uint64_t{h.height} * rowBytes > payload.size() - tableEnd) return std::nullopt;
    AceImage img;
    img.header = h;
    img.pitch = h.width * 4;
    img.pixels.assign(w * h.height * 4, 0);
    for (std::uint32_t y = 0; y < h.height; ++y) {
        const std::uint32_t at = u32At(payload, table + std::size_t{y} * 4);
        if (!inside(payload, at, rowBytes)) return std::nullopt;
        const std::uint8_t* red = payload.data() + at;
        const std::uint8_t* green = red + w;
        const std::uint8_t* blue = green + w;
        const std::uint8_t* mask = blue + w;
        const std::uint8_t* alpha = mask + maskBytes;
        std::uint8_t* out = img.pixels.data() + std::size_t{y} * w * 4;
        for (std::size_t x = 0; x < w; ++x) {
            out[4 * x + 0] = blue[x];
            out[4 * x + 1] = green[x];
            out[4 * x + 2] = red[x];
            switch (h.channels) {
            case 3:
                out[4 * x + 3] = 255;
                break;
            case 4:
                out[4 * x + 3] = (mask[x / 8] & (0x80 >> (x % 8))) ? 255 : 0;
                break;
            default:
                out[4 * x + 3] = alpha[x];
                break;
            }
        }
    }
    return img;
}

} // namespace

std::optional<AceHeader> readAceHeader(std::span<const std::uint8_t> payload) {
    if (payload.size() < 24) return std::nullopt;
    AceHeader h;
    h.flags = u32At(payload, 4);
    h.width = u32At(payload, 8);
    h.height = u32At(payload, 12);
    h.channels = u32At(payload, 20);
    return h;
}

std::optional<AceImage> decodeAce(std::span<const std::uint8_t> payload) {
    const auto h = readAceHeader(payload);
    if (!h) return std::nullopt;
    if (h->width != h->height && h->flags == 0) return std::nullopt;
    if (h->width == 0 || h->height == 0 || h->width > kMaxAceSide || h->height > kMaxAceSide)
        return std::nullopt;
    if (h->channels > 64) return std::nullopt; // the offset table would lie past any file
    const std::size_t table = kOffsetTable + 16 * std::size_t{h->channels};
    return h->dxt1() ? decodeDxt1(payload, table, *h) : decodePlanes(payload, table, *h);
}

QString formatDescription(const AceHeader& h) {
    if (h.dxt1())
        return h.channels == 3 ? QStringLiteral("DXT 16bit solid")
                               : QStringLiteral("DXT 16bit + transparency");
    switch (h.channels) {
    case 3:
        return QStringLiteral("RGB 24bit solid");
    case 4:
        return QStringLiteral("RGB 24bit + transparency");
    default:
        return QStringLiteral("RGB 32bit + translucency");
    }
}

} // namespace orvix::texture
