#pragma once

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace orvix::compression {

// Room given to zlib for compressing n bytes: n x 1.01 + 12, rounded to the nearest with
// ties to even, as the buffer has always been sized (100 gives 113, 1000 gives 1022).
// -1 when the result does not fit a 32-bit count.
inline std::int64_t compressCapacity(std::int64_t n) {
    const double k = static_cast<double>(n) * 0.01 + static_cast<double>(n) + 12.0;
    if (!(k <= static_cast<double>(std::numeric_limits<std::int32_t>::max()))) return -1;
    return static_cast<std::int64_t>(std::nearbyint(k)); // default rounding: ties to even
}

// Deflate cannot expand a byte into more than 1032 bytes, so a stream of n bytes never
// needs more room than this, whatever size its producer claims.
inline std::int64_t maxExpandedSize(std::int64_t n) {
    return n * 1032 + 64;
}

} // namespace orvix::compression
