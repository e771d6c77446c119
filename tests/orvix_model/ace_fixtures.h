#pragma once

// ACE files built in memory: a header, the offset table and the rows of the top level.

#include "shape_fixtures.h"

#include <cstdint>
#include <vector>

namespace fixtures {

struct AceLayout {
    std::uint32_t flags = 1;
    std::uint32_t width = 8, height = 8;
    std::uint32_t channels = 3;
    // Pixel (x, y) of each plane; the mask plane is given byte by byte.
    std::uint8_t (*red)(std::uint32_t x, std::uint32_t y) = [](std::uint32_t x, std::uint32_t) {
        return std::uint8_t(x * 10);
    };
    std::uint8_t maskByte = 0xFF;
    std::uint8_t alpha = 128;
};

// The payload: header words, the offset table at 152 + 16 x channels, then the rows.
inline Bytes acePayload(const AceLayout& s) {
    Enc e;
    e.u32(1).u32(s.flags).u32(s.width).u32(s.height).u32(0).u32(s.channels).u32(0);
    while (e.b.size() < 152 + 16 * std::size_t{s.channels})
        e.u8(0);
    const std::size_t table = e.b.size();
    const std::size_t firstRow = table + 4 * std::size_t{s.height};
    if (s.flags > 15) {
        e.u32(static_cast<std::uint32_t>(table + 4));
        const std::uint32_t blocks = ((s.width + 3) / 4) * ((s.height + 3) / 4);
        e.u32(blocks * 8);
        for (std::uint32_t i = 0; i < blocks; ++i) // white, red... one colour per block
            e.u16(0xF800).u16(0xF800).u32(0);
        return e.b;
    }
    const std::size_t mask = s.channels == 4 ? (s.width + 7) / 8 : s.width / 8;
    const std::size_t rowBytes =
        3 * s.width + (s.channels > 3 ? mask : 0) + (s.channels == 5 ? s.width : 0);
    for (std::uint32_t y = 0; y < s.height; ++y)
        e.u32(static_cast<std::uint32_t>(firstRow + y * rowBytes));
    for (std::uint32_t y = 0; y < s.height; ++y) {
        for (std::uint32_t x = 0; x < s.width; ++x)
            e.u8(s.red(x, y));
        for (std::uint32_t x = 0; x < s.width; ++x)
            e.u8(20); // green
        for (std::uint32_t x = 0; x < s.width; ++x)
            e.u8(30); // blue
        if (s.channels > 3)
            for (std::size_t i = 0; i < mask; ++i)
                e.u8(s.maskByte);
        if (s.channels == 5)
            for (std::uint32_t x = 0; x < s.width; ++x)
                e.u8(s.alpha);
    }
    return e.b;
}

// A plain ACE file around the payload, or a compressed one.
inline Bytes aceFile(const AceLayout& s, bool compressed = false) {
    const Bytes payload = acePayload(s);
    return compressed ? compressedShape(payload) : ascii("SIMISA@@@@@@@@@@") + payload;
}

} // namespace fixtures
