#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace orvix::compression {

// The outcome of one whole-buffer call: zlib's code, and the bytes made when it is 0.
struct Result {
    std::int32_t code = 0;
    std::vector<std::uint8_t> bytes;
};

// zlib `compress` into room for n x 1.01 + 12 bytes (compressCapacity).
Result compressBuffer(std::span<const std::uint8_t> source);

// Expands a zlib stream into at most `room` bytes, with the codes of zlib's `uncompress`: 0,
// -3 for data that is not a whole zlib stream, -5 when the output would exceed `room`.
// Memory follows what the stream really holds, not what `room` says: the output grows in
// steps taken as zlib produces bytes, and the result holds exactly the bytes produced.
Result expandBuffer(std::span<const std::uint8_t> source, std::int64_t room);

} // namespace orvix::compression
