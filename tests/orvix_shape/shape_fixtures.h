#pragma once

// Shape files built in memory: the three container forms around hand-made contents, and
// the block encoding written out by hand for comparing with what the compiler makes.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <zlib.h>

namespace fixtures {

using Bytes = std::vector<std::uint8_t>;

inline Bytes ascii(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

inline Bytes utf16(std::u16string_view s) {
    Bytes b;
    for (const char16_t c : s) {
        b.push_back(static_cast<std::uint8_t>(c & 0xFF));
        b.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    return b;
}

inline Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A UTF-16 text shape file: byte-order mark, header line, then the words given.
inline Bytes textShape(std::u16string_view body, bool byteOrderMark = true) {
    Bytes b = byteOrderMark ? Bytes{0xFF, 0xFE} : Bytes{};
    return b + utf16(u"SIMISA@@@@@@@@@@JINX0s1t______\r\n\r\n") + utf16(body);
}

inline Bytes binaryHeader() {
    return ascii("JINX0s1b______\r\n");
}

// A plain binary shape file around a block stream's blocks.
inline Bytes binaryShape(const Bytes& blocks) {
    return ascii("SIMISA@@@@@@@@@@") + binaryHeader() + blocks;
}

inline Bytes zlibBytes(const Bytes& plain) {
    uLongf len = compressBound(static_cast<uLong>(plain.size()));
    Bytes out(len);
    compress(out.data(), &len, plain.data(), static_cast<uLong>(plain.size()));
    out.resize(len);
    return out;
}

// A compressed file; the size field holds the payload's size unless told otherwise.
inline Bytes compressedShape(const Bytes& payload, std::optional<std::uint32_t> size = {}) {
    const std::uint32_t n = size.value_or(static_cast<std::uint32_t>(payload.size()));
    return ascii("SIMISA@F") +
           Bytes{static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
                 static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(n >> 24)} +
           ascii("@@@@") + zlibBytes(payload);
}

// Little-endian items and blocks, written the long way.
struct Enc {
    Bytes b;
    Enc& u8(std::uint8_t v) {
        b.push_back(v);
        return *this;
    }
    Enc& u16(std::uint16_t v) { return u8(v & 0xFF).u8(static_cast<std::uint8_t>(v >> 8)); }
    Enc& u32(std::uint32_t v) { return u16(v & 0xFFFF).u16(static_cast<std::uint16_t>(v >> 16)); }
    Enc& i32(std::int32_t v) { return u32(static_cast<std::uint32_t>(v)); }
    Enc& f32(float v) { return u32(std::bit_cast<std::uint32_t>(v)); }
    Enc& str(std::u16string_view s) {
        u16(static_cast<std::uint16_t>(s.size()));
        for (const char16_t c : s)
            u16(c);
        return *this;
    }
    Enc& raw(const Bytes& more) {
        b.insert(b.end(), more.begin(), more.end());
        return *this;
    }
    Enc& block(std::uint16_t id, const Enc& contents, std::u16string_view label = u"") {
        u16(id).u16(0).u32(static_cast<std::uint32_t>(1 + 2 * label.size() + contents.b.size()));
        u8(static_cast<std::uint8_t>(label.size()));
        for (const char16_t c : label)
            u16(c);
        return raw(contents.b);
    }
};

inline bool writeFile(const QString& path, const Bytes& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    return f.write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size());
}

} // namespace fixtures
