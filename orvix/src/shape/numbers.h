#pragma once

#include "errors.h"

#include <cstdint>
#include <string_view>

namespace orvix::shape {

// The numbers of shape text, read as the format has always read them. Each throws Failure
// (MalformedNumber, NumberOutOfRange) where the word cannot be that number.

// Hexadecimal digits of a 32-bit value, any case ("ff000000").
inline std::uint32_t parseHex(std::u16string_view word);
// A whole decimal number; a fraction or exponent is allowed and rounded to the nearest
// integer, halves to even. It must fit 32 bits.
inline std::int32_t parseInt(std::u16string_view word);
// As much of the word as reads as a decimal number (sign, digits, point, exponent); reading
// stops at the first character that does not fit, and a word without digits is 0. Values
// beyond single precision are out of range.
inline float parseFloat(std::u16string_view word);

// The readings of every form; the inline ones above take the common forms themselves,
// since a shape holds hundreds of thousands of numbers.
std::int32_t parseIntInGeneral(std::u16string_view word);
float parseFloatInGeneral(std::u16string_view word);

namespace detail {
constexpr bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}
constexpr double kExactPow10[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
} // namespace detail

std::uint32_t parseHex(std::u16string_view word) {
    if (word.empty()) fail(ErrorCode::MalformedNumber);
    std::uint32_t value = 0;
    bool overflow = false;
    for (const char16_t c : word) {
        unsigned digit = 0;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            fail(ErrorCode::MalformedNumber);
        overflow |= (value >> 28) != 0;
        value = value << 4 | digit;
    }
    if (overflow) fail(ErrorCode::NumberOutOfRange);
    return value;
}

std::int32_t parseInt(std::u16string_view word) {
    // Plain digits with an optional minus, short enough that they cannot overflow.
    std::size_t i = !word.empty() && word[0] == u'-' ? 1 : 0;
    const std::size_t digits = word.size() - i;
    if (digits > 0 && digits <= 9) {
        const bool negative = i == 1;
        std::int32_t v = 0;
        for (; i < word.size() && detail::isDigit(word[i]); ++i)
            v = v * 10 + (word[i] - u'0');
        if (i == word.size()) return negative ? -v : v;
    }
    return parseIntInGeneral(word);
}

float parseFloat(std::u16string_view word) {
    // The common form, "-12.3456": up to 15 digits are exact in a double, and so is the
    // power of ten, so one division gives the nearest double, as the general reading would.
    std::size_t i = !word.empty() && word[0] == u'-' ? 1 : 0;
    const bool negative = i == 1;
    std::uint64_t mantissa = 0;
    std::size_t digits = 0, fraction = 0;
    for (; i < word.size() && detail::isDigit(word[i]); ++i, ++digits)
        mantissa = mantissa * 10 + (word[i] - u'0');
    if (i < word.size() && word[i] == u'.')
        for (++i; i < word.size() && detail::isDigit(word[i]); ++i, ++digits, ++fraction)
            mantissa = mantissa * 10 + (word[i] - u'0');
    if (i == word.size() && digits > 0 && digits <= 15) {
        const double v = static_cast<double>(mantissa) / detail::kExactPow10[fraction];
        return static_cast<float>(negative ? -v : v);
    }
    return parseFloatInGeneral(word);
}

} // namespace orvix::shape
