#pragma once

#include <QString>
#include <cstdint>
#include <exception>

namespace orvix {

// The library's run-time errors, one table for all of it. A failure that ends a load is
// reported in the model's info as "Error <number> - <description>"; file errors of
// readFile as "Error <number> <description>".
enum class ErrorCode : std::int32_t {
    OutOfMemory = 7,
    SubscriptOutOfRange = 9,
    FileNotFound = 53,
    DeviceIO = 57,
    InputPastEnd = 62,
    PermissionDenied = 70,
    PathFileAccess = 75,
    PathNotFound = 76,
    // Shape text
    TextEnded = 1001,
    MalformedNumber = 1002,
    NumberOutOfRange = 1003,
    UnknownGrammarItem = 1004,
    TooManyItems = 1005,
    ContentsWithoutGrammar = 1006,
    BadBlockName = 1007,
    MissingOpenParenthesis = 1008,
    LabelTooLong = 1009,
    StringTooLong = 1010,
    // Block stream
    StreamTruncated = 1020,
    CountPastBlock = 1021,
    // Render device
    DeviceFailure = 1030,
};

constexpr std::int32_t errorNumber(ErrorCode code) {
    return static_cast<std::int32_t>(code);
}
const char* errorDescription(ErrorCode code);

// "Error 1001 - Unexpected end of shape text"
QString runtimeErrorText(ErrorCode code);
// "Error 53 File not found"
QString fileErrorText(ErrorCode code);

// Thrown where a run-time error is found, caught where the load reports it.
class Failure : public std::exception {
public:
    explicit Failure(ErrorCode code) : code_(code) {}
    ErrorCode code() const { return code_; }
    const char* what() const noexcept override { return errorDescription(code_); }

private:
    ErrorCode code_;
};

[[noreturn]] inline void fail(ErrorCode code) {
    throw Failure(code);
}

} // namespace orvix
