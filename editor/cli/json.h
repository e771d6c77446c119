#pragma once

#include <QStringView>

#include <string>

namespace kestrin::cli {

// Appends `text` as a JSON string literal in UTF-8. A lone surrogate is written as its
// \uXXXX escape, so nothing of the text is lost.
void appendJsonString(std::string& out, QStringView text);

} // namespace kestrin::cli
