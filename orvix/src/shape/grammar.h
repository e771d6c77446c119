#pragma once

#include <cstdint>
#include <span>

namespace orvix::shape {

// Item codes of the grammar: what a block's contents hold, item by item. A code below
// 512 is a nested block (its token id); codes above 4000 only separate alternatives.
namespace item {
constexpr std::uint16_t hex = 512;       // 32-bit value written in hexadecimal digits
constexpr std::uint16_t integer = 513;   // signed 32-bit
constexpr std::uint16_t real = 514;      // single precision
constexpr std::uint16_t string = 515;    // 16-bit count, then UTF-16 code units
constexpr std::uint16_t optional = 1024; // the items after it may be missing
constexpr std::uint16_t list = 1025;     // every remaining item is of the kind that follows
constexpr std::uint16_t alternative = 4001;

constexpr bool isScalar(std::uint16_t code) {
    return code >= hex && code <= string;
}
constexpr bool isMarker(std::uint16_t code) {
    return code >= optional;
}
} // namespace item

// The contents of a block by its token id; empty for ids without a grammar entry.
std::span<const std::uint16_t> grammarOf(std::uint16_t id);

} // namespace orvix::shape
