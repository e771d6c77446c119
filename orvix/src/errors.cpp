/*
 * Turns each ErrorCode into fixed English text by a linear search of a constant table, then builds
 * the two message styles around its number. Run-time messages put a dash between the number and
 * the text; file messages do not. A code missing from the table is still numbered but is described
 * as "Unknown error".
 */
#include "errors.h"

#include <array>
#include <utility>

namespace orvix {

namespace {

// Has one entry per ErrorCode enumerator, 21 in all. The array size must be changed along with any
// entry that is added.
constexpr std::array<std::pair<ErrorCode, const char*>, 21> kErrors = {{
    {ErrorCode::OutOfMemory, "Out of memory"},
    {ErrorCode::SubscriptOutOfRange, "Subscript out of range"},
    {ErrorCode::FileNotFound, "File not found"},
    {ErrorCode::DeviceIO, "Device I/O error"},
    {ErrorCode::InputPastEnd, "Input past end of file"},
    {ErrorCode::PermissionDenied, "Permission denied"},
    {ErrorCode::PathFileAccess, "Path/File access error"},
    {ErrorCode::PathNotFound, "Path not found"},
    {ErrorCode::TextEnded, "Unexpected end of shape text: a block is not closed"},
    {ErrorCode::MalformedNumber, "Malformed number in shape text"},
    {ErrorCode::NumberOutOfRange, "Number out of range in shape text"},
    {ErrorCode::UnknownGrammarItem, "Unknown item in the shape grammar"},
    {ErrorCode::TooManyItems, "Block has more items than its grammar allows"},
    {ErrorCode::ContentsWithoutGrammar, "Block without a grammar entry is not empty"},
    {ErrorCode::BadBlockName, "Block name does not begin with a letter"},
    {ErrorCode::MissingOpenParenthesis, "Block label not followed by \"(\""},
    {ErrorCode::LabelTooLong, "Block label longer than 255 characters"},
    {ErrorCode::StringTooLong, "String longer than 65535 characters"},
    {ErrorCode::StreamTruncated, "Block stream ends inside a block"},
    {ErrorCode::CountPastBlock, "Count larger than its block"},
    {ErrorCode::DeviceFailure, "The render device refused the call"},
}};

} // namespace

// The returned texts are string literals, so callers may keep the pointer.
const char* errorDescription(ErrorCode code) {
    for (const auto& [c, text] : kErrors)
        if (c == code) return text;
    return "Unknown error";
}

QString runtimeErrorText(ErrorCode code) {
    return QStringLiteral("Error %1 - %2")
        .arg(errorNumber(code))
        .arg(QString::fromLatin1(errorDescription(code)));
}

// Differs from runtimeErrorText only in leaving out the dash.
QString fileErrorText(ErrorCode code) {
    return QStringLiteral("Error %1 %2")
        .arg(errorNumber(code))
        .arg(QString::fromLatin1(errorDescription(code)));
}

} // namespace orvix
