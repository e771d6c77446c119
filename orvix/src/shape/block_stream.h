#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace orvix::shape {

// Where the first block of a block stream starts: after the 16 bytes of header text.
constexpr std::size_t kFirstBlock = 16;

// The first word of a text shape's payload: the rest of its header line.
constexpr std::u16string_view kTextHeaderWord = u"@@@@@@@@@JINX0s1t______";

// Turns a shape payload into a block stream in place. Binary content (its header text
// begins with 'J') already is one; UTF-16 text is compiled from its top block into the
// bytes after the first 16. Returns false when the text does not begin with the header
// word; throws Failure when the text is malformed (the payload's bytes are then spoilt).
bool makeBlockStream(std::vector<std::uint8_t>& data);

} // namespace orvix::shape
