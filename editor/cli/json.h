#pragma once

#include <QStringView>
#include <string>
#include <string_view>

namespace kestrin::cli {

// Appends `text` as a JSON string literal in UTF-8. A lone surrogate is written as its
// \uXXXX escape, so nothing of the text is lost.
void appendJsonString(std::string& out, QStringView text);

// The same for text that is UTF-8 already (as the catalogue hands it out). The three-byte
// forms of lone surrogates become \uXXXX escapes; every other byte is copied.
void appendJsonString(std::string& out, std::string_view utf8);

} // namespace kestrin::cli
