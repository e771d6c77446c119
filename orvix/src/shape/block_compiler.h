#pragma once

#include "shape/word_reader.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace orvix::shape {

// Compiles the text block named `name` (its label, items and nested blocks, up to its ")")
// into the binary block form, written into `out` from index `at`; `out` then ends where the
// block ends. The grammar of each block decides how its items are written; nested blocks
// keep the names the text gives them. Throws Failure on malformed text.
void compileBlock(WordReader& words, std::u16string_view name, std::vector<std::uint8_t>& out,
                  std::size_t at);

} // namespace orvix::shape
