/*
 * Decodes a TGA image held in memory into a 32-bit ARGB QImage. The header is checked first: image
 * type, pixel depth, non-zero size, the side limit, and enough bytes left for the smallest
 * encoding of that many pixels. Raw and run-length pixel data then share the pixelAt and put
 * helpers; put maps a running pixel count to a row, flipping bottom-up images. Data that runs out
 * before the last pixel clears the image and gives an error.
 */
#include "d3dx/image_readers.h"

namespace orvix::detail {

bool readTga(std::span<const std::byte> file, QImage& image, QString& error) {
    // Indexes the span without bounds checks, so every read below first checks that the offset
    // lies inside the file.
    auto byte = [&](std::size_t at) { return unsigned(file[at]); };
    if (file.size() < 18) {
        error = QStringLiteral("TGA file is shorter than its header");
        return false;
    }
    // Header fields are single bytes or little-endian 16-bit values at fixed offsets.
    const unsigned idLength = byte(0), colorMapType = byte(1), type = byte(2);
    const unsigned colorMapLength = byte(5) | byte(6) << 8, colorMapBits = byte(7);
    const unsigned width = byte(12) | byte(13) << 8, height = byte(14) | byte(15) << 8;
    const unsigned depth = byte(16), descriptor = byte(17);
    // Types 2 and 10 are true colour, 3 and 11 grey; 10 and 11 are run-length encoded.
    const bool rle = type == 10 || type == 11;
    const bool grey = type == 3 || type == 11;
    if (type != 2 && type != 3 && type != 10 && type != 11) {
        error = QStringLiteral("TGA image type %1 is not supported").arg(type);
        return false;
    }
    if ((grey && depth != 8) || (!grey && depth != 16 && depth != 24 && depth != 32)) {
        error = QStringLiteral("TGA pixels of %1 bits are not supported").arg(depth);
        return false;
    }
    if (width == 0 || height == 0) {
        error = QStringLiteral("TGA image is empty");
        return false;
    }
    // Skips the ID field and any colour map, whose entries are rounded up to whole bytes. For
    // example, 256 entries of 24 bits skip 768 bytes.
    std::size_t at = 18 + idLength + (colorMapType ? colorMapLength * ((colorMapBits + 7) / 8) : 0);
    const unsigned bpp = depth / 8;
    // Only allocate what the file could fill: a run-length packet covers at most 128 pixels.
    const std::size_t pixels = std::size_t(width) * height;
    // The fewest bytes that could describe the image. For example, a 256x256 run-length 24-bit
    // image needs at least 512 packets of 4 bytes, 2048 bytes, while raw needs 196608.
    const std::size_t leastBytes = rle ? (pixels + 127) / 128 * (1 + bpp) : pixels * bpp;
    // at is compared with the size before the subtraction, so the unsigned difference cannot wrap.
    if (width > kMaxImageSide || height > kMaxImageSide || at > file.size() ||
        file.size() - at < leastBytes) {
        error = QStringLiteral("TGA file is shorter than its image");
        return false;
    }
    image = QImage(int(width), int(height), QImage::Format_ARGB32);
    // A null image here means the allocation failed.
    if (image.isNull()) {
        error = QStringLiteral("TGA image is too large");
        return false;
    }
    // Bit 5 set means the first stored row is the top one; otherwise rows are stored bottom up and
    // put flips them.
    const bool topDown = descriptor & 0x20;
    // The low four bits count alpha bits. A 32-bit pixel keeps its fourth byte as alpha even when
    // that count is 0.
    const bool alphaBits = (descriptor & 0x0F) != 0 || depth == 32;
    auto pixelAt = [&](std::size_t p) -> QRgb {
        // Grey pixels are one byte copied to all three channels and are opaque.
        if (grey) return qRgb(byte(p), byte(p), byte(p));
        if (bpp == 2) {
            const unsigned v = byte(p) | byte(p + 1) << 8;
            // A 16-bit pixel uses its top bit as alpha only when the descriptor declares alpha
            // bits; otherwise it is opaque.
            const unsigned a = (descriptor & 0x0F) ? ((v & 0x8000) ? 255 : 0) : 255;
            return qRgba(int(((v >> 10) & 31) * 255 / 31), int(((v >> 5) & 31) * 255 / 31),
                         int((v & 31) * 255 / 31), int(a));
        }
        const unsigned a = bpp == 4 && alphaBits ? byte(p + 3) : 255;
        // True-colour pixels are stored B, G, R and then A when present.
        return qRgba(int(byte(p + 2)), int(byte(p + 1)), int(byte(p)), int(a));
    };
    const std::size_t total = std::size_t(width) * height;
    std::size_t done = 0;
    auto put = [&](QRgb c) {
        // Position comes from the running count. For example, width 100 and done 250 give x 50, y
        // 2; with height 10 and bottom-up rows that is image row 7.
        const unsigned x = unsigned(done % width), y = unsigned(done / width);
        const int row = topDown ? int(y) : int(height - 1 - y);
        reinterpret_cast<QRgb*>(image.scanLine(row))[x] = c;
        ++done;
    };
    while (done < total) {
        if (!rle) {
            // Raw data that ends early stops the loop; the check after it reports the short file.
            if (at > file.size() || file.size() - at < bpp) break;
            put(pixelAt(at));
            at += bpp;
            continue;
        }
        if (at >= file.size()) break;
        // The low seven bits hold the pixel count minus one, so a packet covers 1 to 128 pixels.
        const unsigned packet = byte(at++);
        // Clamped, so a packet that runs past the last pixel does not write outside the image.
        const std::size_t count = std::min<std::size_t>((packet & 0x7F) + 1, total - done);
        // High bit set: one pixel value repeated count times.
        if (packet & 0x80) {
            if (file.size() - at < bpp) break;
            const QRgb c = pixelAt(at);
            at += bpp;
            for (std::size_t i = 0; i < count; ++i)
                put(c);
        } else {
            // Dividing the bytes left by bpp, instead of multiplying count by bpp, keeps the
            // comparison from overflowing.
            if ((file.size() - at) / bpp < count) break;
            for (std::size_t i = 0; i < count; ++i, at += bpp)
                put(pixelAt(at));
        }
    }
    // A partly filled image is not returned: it is cleared along with the error.
    if (done < total) {
        error = QStringLiteral("TGA file is shorter than its image");
        image = {};
        return false;
    }
    return true;
}

} // namespace orvix::detail
