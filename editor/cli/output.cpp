/*
 * Sends command output to standard output and turns a failed write or flush into an OutputError
 * that carries the system's reason.
 */
#include "cli/output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kestrin::cli {

namespace {

[[noreturn]] void failed() {
    const int err = errno;
    std::clearerr(stdout);
    throw OutputError(QString::fromLocal8Bit(std::strerror(err ? err : EIO)));
}

} // namespace

void writeOutput(std::string_view bytes) {
    // Cleared first, so failed() sees only this call's errno and falls back to EIO when none was
    // set.
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::ferror(stdout))
        failed();
}

void finishOutput() {
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) failed();
}

} // namespace kestrin::cli
