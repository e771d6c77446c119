#include "shape/numbers.h"

#include "errors.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace orvix::shape {

namespace {

constexpr bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// A decimal number as written: up to 19 significant digits and a power of ten.
struct Decimal {
    std::uint64_t mantissa = 0;
    std::int64_t exponent = 0;
    bool negative = false;
    bool anyDigit = false;
    bool inexact = false; // non-zero digits beyond the 19 kept
    bool integral = true; // no point, no exponent
    std::size_t end = 0;  // where reading stopped
};

void addDigit(Decimal& d, int& kept, int digit, bool afterPoint) {
    d.anyDigit = true;
    // Leading zeros add nothing to the mantissa but still move the point: in 0.05 the first
    // fractional zero takes the exponent to -1, and the 5 then gives mantissa 5, exponent -2.
    if (d.mantissa == 0 && digit == 0) {
        if (afterPoint) --d.exponent;
        return;
    }
    // 10^19 − 1 is below 2^64, so nineteen digits always fit; past that, integer digits only raise
    // the exponent and fractional ones are dropped.
    if (kept < 19) {
        d.mantissa = d.mantissa * 10 + static_cast<unsigned>(digit);
        ++kept;
        if (afterPoint) --d.exponent;
    } else {
        if (!afterPoint) ++d.exponent;
        d.inexact |= digit != 0;
    }
}

Decimal scanDecimal(std::u16string_view w) {
    Decimal d;
    std::size_t i = 0;
    const std::size_t n = w.size();
    if (i < n && (w[i] == u'+' || w[i] == u'-')) d.negative = w[i++] == u'-';
    int kept = 0;
    while (i < n && isDigit(w[i]))
        addDigit(d, kept, w[i++] - u'0', false);
    if (i < n && w[i] == u'.') {
        d.integral = false;
        ++i;
        while (i < n && isDigit(w[i]))
            addDigit(d, kept, w[i++] - u'0', true);
    }
    // An exponent is taken only after a digit and only when a digit follows the e and its sign; in
    // 1e reading stops at the e.
    if (d.anyDigit && i < n && (w[i] == u'e' || w[i] == u'E')) {
        std::size_t j = i + 1;
        bool negExp = false;
        if (j < n && (w[j] == u'+' || w[j] == u'-')) negExp = w[j++] == u'-';
        if (j < n && isDigit(w[j])) {
            std::int64_t e = 0;
            while (j < n && isDigit(w[j])) {
                // Later digits are read but ignored, so e stays below a million and cannot
                // overflow.
                if (e < 100000) e = e * 10 + (w[j] - u'0');
                ++j;
            }
            d.exponent += negExp ? -e : e;
            d.integral = false;
            i = j;
        }
    }
    d.end = i;
    return d;
}

constexpr std::array<double, 23> kPow10 = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                           1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                           1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The double nearest to the decimal, as the C library would read the same characters.
double toDouble(const Decimal& d, std::u16string_view w) {
    if (d.mantissa == 0) return d.negative ? -0.0 : 0.0;
    // Exact in double: both factors are, so one rounding gives the nearest value.
    if (!d.inexact && d.mantissa <= (std::uint64_t{1} << 53) && d.exponent >= -22 &&
        d.exponent <= 22) {
        // 10^22 is the largest power of ten a double holds exactly; for 1.5, mantissa 15 divided
        // by 10 gives 1.5.
        double v = static_cast<double>(d.mantissa);
        v = d.exponent >= 0 ? v * kPow10[static_cast<std::size_t>(d.exponent)]
                            : v / kPow10[static_cast<std::size_t>(-d.exponent)];
        return d.negative ? -v : v;
    }
    // Rare forms (many digits, large exponents): the library reader on the same characters.
    std::array<char, 128> buf{};
    std::size_t len = 0;
    for (std::size_t i = 0; i < d.end && len < buf.size(); ++i) {
        const char16_t c = w[i];
        // std::from_chars refuses a leading plus sign, so plus signs are left out of the copy.
        if (c == u'+') continue;
        buf[len++] = static_cast<char>(c);
    }
    // A full buffer means 128 or more characters; the kept digits and exponent are written
    // instead, as in 1234e-3.
    if (len == buf.size()) { // very long digit runs: rebuild from what was kept
        const auto r = std::to_chars(buf.data(), buf.data() + 40, d.mantissa);
        auto* p = r.ptr;
        *p++ = 'e';
        const auto r2 = std::to_chars(p, buf.data() + buf.size(), d.exponent);
        double v = 0;
        const auto res = std::from_chars(buf.data(), r2.ptr, v);
        if (res.ec == std::errc::result_out_of_range) return d.exponent < 0 ? 0.0 : HUGE_VAL;
        return d.negative ? -v : v;
    }
    double v = 0;
    const auto res = std::from_chars(buf.data(), buf.data() + len, v);
    // std::from_chars leaves v untouched when out of range, so underflow and overflow become a
    // signed zero or infinity here.
    if (res.ec == std::errc::result_out_of_range) {
        if (d.exponent < 0) return d.negative ? -0.0 : 0.0;
        return d.negative ? -HUGE_VAL : HUGE_VAL;
    }
    return v;
}

} // namespace

std::int32_t parseIntInGeneral(std::u16string_view word) {
    const Decimal d = scanDecimal(word);
    // The whole word must be the number: 12x and a bare sign are both malformed.
    if (!d.anyDigit || d.end != word.size()) fail(ErrorCode::MalformedNumber);
    constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    if (d.integral) {
        // The checks admit -2147483648 but not 2147483648.
        if (d.exponent > 0 || d.mantissa > std::uint64_t{1} << 32)
            fail(ErrorCode::NumberOutOfRange);
        const std::int64_t v = d.negative ? -static_cast<std::int64_t>(d.mantissa)
                                          : static_cast<std::int64_t>(d.mantissa);
        if (v < kMin || v > kMax) fail(ErrorCode::NumberOutOfRange);
        return static_cast<std::int32_t>(v);
    }
    // A point or exponent sends the word through a double: 2.5 rounds to 2 and 1e3 gives 1000.
    const double r = std::nearbyint(toDouble(d, word)); // halves to even
    if (!(r >= static_cast<double>(kMin) && r <= static_cast<double>(kMax)))
        fail(ErrorCode::NumberOutOfRange);
    return static_cast<std::int32_t>(r);
}

float parseFloatInGeneral(std::u16string_view word) {
    const Decimal d = scanDecimal(word);
    // A word with no digits reads as 0, and characters after the number are ignored.
    if (!d.anyDigit) return 0.0f;
    const float f = static_cast<float>(toDouble(d, word));
    // A value beyond the float range, such as 1e39, becomes infinity when narrowed and is refused.
    if (std::isinf(f)) fail(ErrorCode::NumberOutOfRange);
    return f;
}

} // namespace orvix::shape
