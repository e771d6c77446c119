#pragma once

#include "errors.h"

#include <QString>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <vector>

namespace orvix::shape {

// The 16-byte header that shape and texture files share: an 8-byte signature whose last
// byte above '@' marks a zlib payload, the expanded size (four '@' for "unknown"), filler.
constexpr std::size_t kContainerHeader = 16;
constexpr std::uint32_t kUnknownSize = 0x40404040;
constexpr std::int32_t kUnknownSizeRoom = 0x200000;

// Reads a whole regular file of at most maxBytes. nullopt and the file error when it cannot
// be read; anything but a regular file (a folder, a device, a named pipe) is refused without
// waiting, and a larger file is OutOfMemory.
std::optional<std::vector<std::uint8_t>>
readWholeFile(const QString& path, ErrorCode& error,
              std::int64_t maxBytes = std::numeric_limits<std::int32_t>::max());

// Takes the payload out of a file's bytes into bData, expanding it when compressed.
// Returns 0, a file error number (above 0: the file is too short to hold a payload), or the
// zlib code (below 0). bData is replaced only when a payload was found; when it does not
// expand, bData holds the payload as it is in the file.
std::int32_t unpackContainer(std::span<const std::uint8_t> file, std::vector<std::uint8_t>& bData);

} // namespace orvix::shape
