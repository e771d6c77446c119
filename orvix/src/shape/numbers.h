#pragma once

#include <cstdint>
#include <string_view>

namespace orvix::shape {

// The numbers of shape text, read as the format has always read them. Each throws Failure
// (MalformedNumber, NumberOutOfRange) where the word cannot be that number.

// Hexadecimal digits of a 32-bit value, any case ("ff000000").
std::uint32_t parseHex(std::u16string_view word);
// A whole decimal number; a fraction or exponent is allowed and rounded to the nearest
// integer, halves to even. It must fit 32 bits.
std::int32_t parseInt(std::u16string_view word);
// As much of the word as reads as a decimal number (sign, digits, point, exponent); reading
// stops at the first character that does not fit, and a word without digits is 0. Values
// beyond single precision are out of range.
float parseFloat(std::u16string_view word);

} // namespace orvix::shape
