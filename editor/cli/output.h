#pragma once

#include <QString>
#include <stdexcept>
#include <string_view>

// Standard output of kestrin-cli. Every command writes through here, so that output that
// cannot be written (a full disk, a closed pipe) ends the command as an I/O error instead
// of passing for success.
namespace kestrin::cli {

class OutputError : public std::runtime_error {
public:
    explicit OutputError(const QString& reason)
        : std::runtime_error(reason.toStdString()), reason_(reason) {}
    const QString& reason() const { return reason_; }

private:
    QString reason_;
};

// Writes bytes to standard output. Throws OutputError when they cannot be written.
void writeOutput(std::string_view bytes);

// Pushes out what is still buffered. Throws OutputError when it cannot be written.
void finishOutput();

} // namespace kestrin::cli
