#include "shape/block_stream.h"

#include "shape/block_compiler.h"
#include "shape/word_reader.h"

#include <algorithm>
#include <span>

namespace orvix::shape {

bool makeBlockStream(std::vector<std::uint8_t>& data) {
    if (!data.empty() && data[0] == 'J') return true;

    const std::u16string text = unitsOf(data);
    WordReader words(text);
    if (words.next() != kTextHeaderWord) return false;

    std::vector<std::uint8_t> stream;
    // With blanks between all words the blocks never take more room than the text.
    stream.reserve(kFirstBlock + data.size());
    stream.assign(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(kFirstBlock));
    compileBlock(words, words.next(), stream);
    data = std::move(stream);
    return true;
}

} // namespace orvix::shape
