#include "shape/block_stream.h"

#include "shape/block_compiler.h"
#include "shape/word_reader.h"

#include <algorithm>
#include <span>

namespace orvix::shape {

bool makeBlockStream(std::vector<std::uint8_t>& data) {
    if (!data.empty() && data[0] == 'J') return true;

    const Utf16Text text(data);
    WordReader words(text.view());
    if (words.next() != kTextHeaderWord) return false;

    // The blocks go into the payload's own bytes, after its first 16: with blanks between
    // all words they never take more room than the text they come from (and the writer
    // grows the buffer should they ever need to).
    compileBlock(words, words.next(), data, kFirstBlock);
    return true;
}

} // namespace orvix::shape
