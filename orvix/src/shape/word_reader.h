#pragma once

#include "errors.h"

#include <cstdint>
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
std::u16string unitsOf(std::span<const std::uint8_t> bytes);

// Reads shape text word by word. Parentheses and quotation marks are ordinary characters:
// the simulator writes blanks around every parenthesis.
class WordReader {
public:
    explicit WordReader(std::u16string_view text) : text_(text) {}

    // The next word. Text that ends where a word is expected is malformed: every block
    // still open needs its ")".
    std::u16string_view next() {
        const std::size_t n = text_.size();
        while (pos_ < n && isSeparator(text_[pos_]))
            ++pos_;
        if (pos_ == n) fail(ErrorCode::TextEnded);
        const std::size_t start = pos_;
        while (pos_ < n && !isSeparator(text_[pos_]))
            ++pos_;
        return text_.substr(start, pos_ - start);
    }

private:
    std::u16string_view text_;
    std::size_t pos_ = 0;
};

} // namespace orvix::shape
