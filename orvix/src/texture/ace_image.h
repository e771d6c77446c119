#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace orvix::texture {

// What an ACE payload (the bytes after the 16-byte container header) says about itself.
struct AceHeader {
    std::uint32_t flags = 0; // above 15: DXT1 blocks; 0 to 15: channel planes
    std::uint32_t width = 0, height = 0;
    std::uint32_t channels = 0; // 3 RGB, 4 RGB + 1-bit mask, 5 RGB + mask + 8-bit alpha
    bool dxt1() const { return flags > 15; }
};

// The top level of an ACE image, as the device takes it: A8R8G8B8 pixels (bytes blue,
// green, red, alpha) with a pitch of width x 4, or the DXT1 blocks with a pitch of width x 2.
struct AceImage {
    AceHeader header;
    std::vector<std::uint8_t> pixels;
    std::uint32_t pitch = 0;
};

// Larger sides than this are refused rather than allocated from a header's word.
constexpr std::uint32_t kMaxAceSide = 4096;

std::optional<AceHeader> readAceHeader(std::span<const std::uint8_t> payload);

// Decodes the top level. Nothing for a payload that is too short, names rows or blocks
// outside itself, is too small to hold every row of an uncompressed image as data of its
// own, has a channel count other than 3 to 5, a side of 0 or above kMaxAceSide, or is a
// non-square image with flags 0 (which the simulator does not take either). What a decoded
// image costs is thus bounded by the payload's size.
std::optional<AceImage> decodeAce(std::span<const std::uint8_t> payload);

// "RGB 24bit solid", "DXT 16bit + transparency" and the like.
QString formatDescription(const AceHeader& header);

} // namespace orvix::texture
