#pragma once

#include "errors.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace orvix::shape {

// Code units below 33 (blanks, line ends, controls) and, read as signed 16-bit values,
// units from 0x8000 up separate the words of shape text.
constexpr bool isSeparator(char16_t c) {
    return c < 33 || c >= 0x8000;
}

// UTF-16LE bytes as code units, low byte first; an odd last byte belongs to no unit.
class Utf16Text {
public:
    explicit Utf16Text(std::span<const std::uint8_t> bytes);
    std::u16string_view view() const { return {units_.get(), size_}; }

private:
    std::unique_ptr<char16_t[]> units_; // no zero-filling: every unit is written at once
    std::size_t size_;
};

// Reads shape text word by word. Parentheses and quotation marks are ordinary characters:
// the simulator writes blanks around every parenthesis.
class WordReader {
public:
    explicit WordReader(std::u16string_view text) : text_(text) {}

    // The next word. Text that ends where a word is expected is malformed: every block
    // still open needs its ")".
    std::u16string_view next() {
        // Locals, so the scan runs in registers rather than through the member.
        const char16_t* units = text_.data();
        const std::size_t n = text_.size();
        std::size_t p = pos_;
        while (p < n && isSeparator(units[p]))
            ++p;
        if (p == n) fail(ErrorCode::TextEnded);
        const std::size_t start = p;
        while (p < n && !isSeparator(units[p]))
            ++p;
        pos_ = p;
        return {units + start, p - start};
    }

private:
    std::u16string_view text_;
    std::size_t pos_ = 0;
};

} // namespace orvix::shape
