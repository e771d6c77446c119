/*
 * Runs orvix::Morvane's compress, decompress and string calls through a table of cases. Each case
 * gets a fresh object and is checked for its return code, the buffer it leaves and the two size
 * counters. Inputs come from zlib's own compress on fixed sample bytes, so every expected output
 * is an exact byte sequence. Separate tests check that the counters follow only the last call and
 * that an expanded buffer keeps no spare capacity. Others cover refusal of non-Latin-1 text,
 * rounding in compressCapacity, and the error-text and About calls.
 */
#include "compression/capacity.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <orvix/Morvane.h>
#include <string>
#include <vector>
#include <zlib.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Byte i is (7i + i/13) mod 256, so i = 13 gives 91 + 1 = 92; the same n always gives the same
// bytes, so tests rebuild the expected data rather than store it.
Bytes sampleBytes(std::size_t n) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<std::uint8_t>((i * 7 + i / 13) & 0xFF);
    return b;
}

Bytes zlibCompressed(const Bytes& plain) {
    // compressBound is zlib's worst-case size; compress lowers len to the bytes written, and the
    // resize drops the rest so comparisons see only the stream.
    uLongf len = compressBound(static_cast<uLong>(plain.size()));
    Bytes out(len);
    EXPECT_EQ(compress(out.data(), &len, plain.data(), static_cast<uLong>(plain.size())), Z_OK);
    out.resize(len);
    return out;
}

// Latin-1 maps each byte 0 to 255 to the character of that code, so toLatin1 in throughText gives
// the same bytes back.
QString asText(const Bytes& b) {
    return QString::fromLatin1(reinterpret_cast<const char*>(b.data()),
                               static_cast<qsizetype>(b.size()));
}

// One call on a fresh object: what it returns, what the buffer became, and the counters.
struct Case {
    const char* name;
    std::function<std::int32_t(orvix::Morvane&, Bytes&)> call;
    Bytes input;
    std::int32_t rc;
    std::optional<Bytes> output; // nullopt: the buffer must be left as it was
    // Expected counters after the call; every failing case expects both to be 0.
    std::int32_t compressedSize;
    std::int32_t originalSize;
};

auto compressData() {
    return [](orvix::Morvane& m, Bytes& b) { return m.CompressData(b); };
}
auto decompressData(std::int32_t orig) {
    return [orig](orvix::Morvane& m, Bytes& b) { return m.DecompressData(b, orig); };
}
// The string calls run on the buffer's bytes taken as characters.
auto throughText(std::function<std::int32_t(orvix::Morvane&, QString&)> call) {
    // The call rewrites a string copy, which is written back as bytes, so the string calls get the
    // same buffer checks as the byte calls.
    return [call](orvix::Morvane& m, Bytes& b) {
        QString text = asText(b);
        const std::int32_t rc = call(m, text);
        const QByteArray bytes = text.toLatin1();
        b.assign(bytes.begin(), bytes.end());
        return rc;
    };
}

TEST(Morvane, CasesOfEveryOperation) {
    const Bytes plain = sampleBytes(1000);
    const Bytes packed = zlibCompressed(plain);
    const auto packedSize = static_cast<std::int32_t>(packed.size());
    // All 256 byte values, so the string cases show each one survives the Latin-1 round trip.
    Bytes allBytes(256);
    for (int i = 0; i < 256; ++i)
        allBytes[i] = static_cast<std::uint8_t>(i);
    const Bytes packedAll = zlibCompressed(allBytes);
    const Bytes notZlib = {'n', 'o', 't', ' ', 'z', 'l', 'i', 'b', ' ', 'd', 'a', 't', 'a'};
    // Large enough to expand in several steps, so the room is checked across them.
    const Bytes large = sampleBytes(3'000'001);
    const Bytes packedLarge = zlibCompressed(large);
    const auto largeSize = static_cast<std::int32_t>(large.size());
    const auto packedLargeSize = static_cast<std::int32_t>(packedLarge.size());

    // A claimed size of 1000 or 999 expands the full 1000 bytes, but 998 fails with Z_BUF_ERROR
    // and leaves the buffer alone. The same one-byte slack holds for the 3,000,001-byte stream.
    // Empty and one-byte inputs return 0 but change nothing.
    const std::vector<Case> cases = {
        {"compress no storage", compressData(), {}, 0, std::nullopt, 0, 0},
        {"compress one byte", compressData(), {42}, 0, std::nullopt, 0, 0},
        {"compress", compressData(), plain, 0, packed, packedSize, 1000},
        {"decompress exact size", decompressData(1000), packed, 0, plain, packedSize, 1000},
        {"decompress one spare byte", decompressData(999), packed, 0, plain, packedSize, 1000},
        {"decompress larger size", decompressData(0x200000), packed, 0, plain, packedSize, 1000},
        // The room is bounded by what the data can expand to, not by the claim.
        {"decompress claimed size far too large", decompressData(0x7FFFFFFF), packed, 0, plain,
         packedSize, 1000},
        {"decompress size too small", decompressData(998), packed, Z_BUF_ERROR, std::nullopt, 0, 0},
        {"decompress negative size", decompressData(-7), packed, Z_BUF_ERROR, std::nullopt, 0, 0},
        {"decompress not zlib", decompressData(1000), notZlib, Z_DATA_ERROR, std::nullopt, 0, 0},
        {"decompress truncated", decompressData(1000), Bytes(packed.begin(), packed.end() - 5),
         Z_DATA_ERROR, std::nullopt, 0, 0},
        {"decompress in steps, exact size", decompressData(largeSize), packedLarge, 0, large,
         packedLargeSize, largeSize},
        {"decompress in steps, one spare byte", decompressData(largeSize - 1), packedLarge, 0,
         large, packedLargeSize, largeSize},
        {"decompress in steps, size too small", decompressData(largeSize - 2), packedLarge,
         Z_BUF_ERROR, std::nullopt, 0, 0},
        {"decompress in steps, truncated", decompressData(largeSize),
         Bytes(packedLarge.begin(), packedLarge.end() - 100), Z_DATA_ERROR, std::nullopt, 0, 0},
        {"decompress no storage", decompressData(1000), {}, 0, std::nullopt, 0, 0},
        {"decompress one byte", decompressData(1000), {0x78}, 0, std::nullopt, 0, 0},
        {"compress string", throughText([](auto& m, auto& s) { return m.CompressString(s); }),
         allBytes, 0, packedAll, static_cast<std::int32_t>(packedAll.size()), 256},
        {"decompress string",
         throughText([](auto& m, auto& s) { return m.DecompressString(s, 256); }), packedAll, 0,
         allBytes, static_cast<std::int32_t>(packedAll.size()), 256},
        {"decompress string too small",
         throughText([](auto& m, auto& s) { return m.DecompressString(s, 100); }), packedAll,
         Z_BUF_ERROR, std::nullopt, 0, 0},
        {"decompress string not zlib",
         throughText([](auto& m, auto& s) { return m.DecompressString(s, 100); }), notZlib,
         Z_DATA_ERROR, std::nullopt, 0, 0},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh object per case keeps counters from an earlier case out of the check.
        orvix::Morvane m;
        Bytes buffer = c.input;
        EXPECT_EQ(c.call(m, buffer), c.rc);
        // A nullopt output means the buffer must still equal the input.
        EXPECT_EQ(buffer, c.output.value_or(c.input));
        EXPECT_EQ(m.CompressedSize(), c.compressedSize);
        EXPECT_EQ(m.OriginalSize(), c.originalSize);
    }
}

TEST(Morvane, CountersDescribeOnlyTheLastCall) {
    orvix::Morvane m;
    EXPECT_EQ(m.CompressedSize(), 0);
    EXPECT_EQ(m.OriginalSize(), 0);
    Bytes b = sampleBytes(500);
    // b now holds the compressed stream, reused below as valid input for DecompressData.
    ASSERT_EQ(m.CompressData(b), 0);
    EXPECT_EQ(m.OriginalSize(), 500);
    Bytes junk = {1, 2, 3, 4};
    EXPECT_EQ(m.DecompressData(junk, 500), Z_DATA_ERROR);
    // A failed call resets both counters to 0 instead of keeping the last successful call's
    // values.
    EXPECT_EQ(m.CompressedSize(), 0);
    EXPECT_EQ(m.OriginalSize(), 0);
    EXPECT_EQ(m.DecompressData(b, 500), 0);
    EXPECT_EQ(b, sampleBytes(500));
    EXPECT_EQ(m.OriginalSize(), 500);
}

TEST(Morvane, ExpansionKeepsOnlyTheBytesProduced) {
    // A size far beyond what the stream holds costs nothing after the call: the buffer
    // holds the bytes produced and no unused room.
    for (const std::int32_t claimed : {1001, 0x200000, 0x7FFFFFFF}) {
        SCOPED_TRACE(claimed);
        orvix::Morvane m;
        Bytes b = zlibCompressed(sampleBytes(1000));
        ASSERT_EQ(m.DecompressData(b, claimed), 0);
        EXPECT_EQ(b, sampleBytes(1000));
        // Capacity equal to size shows the buffer shrank to the 1000 bytes produced, even for a
        // claim of 0x7FFFFFFF.
        EXPECT_EQ(b.capacity(), b.size());
    }
}

TEST(Morvane, TextBeyondBytesIsRefusedUnchanged) {
    orvix::Morvane m;
    QString text = QStringLiteral("vía → estación");
    // The arrow has no Latin-1 code, while the accented letters do; the whole call is refused and
    // neither the string nor the counters change.
    EXPECT_EQ(m.CompressString(text), Z_DATA_ERROR);
    EXPECT_EQ(text, QStringLiteral("vía → estación"));
    EXPECT_EQ(m.CompressedSize(), 0);
    EXPECT_EQ(m.OriginalSize(), 0);
}

TEST(Morvane, CompressionRoomRoundsHalfToEven) {
    using orvix::compression::compressCapacity;
    EXPECT_EQ(compressCapacity(100), 113);
    EXPECT_EQ(compressCapacity(1000), 1022);
    // Halves go to the even neighbour: 62.5 becomes 62, while 163.5 becomes 164.
    EXPECT_EQ(compressCapacity(50), 62);   // 62.5
    EXPECT_EQ(compressCapacity(150), 164); // 163.5
    EXPECT_EQ(compressCapacity(2), 14);
}

TEST(Morvane, SystemErrorTexts) {
    orvix::Morvane m;
    EXPECT_FALSE(m.WinAPIError(2).isEmpty()); // no such file
    // Codes with no system message, negative ones included, give an empty string.
    EXPECT_TRUE(m.WinAPIError(987654).isEmpty());
    EXPECT_TRUE(m.WinAPIError(-1).isEmpty());
    EXPECT_EQ(m.About(), 0); // no widgets here: nothing is shown
}

} // namespace
