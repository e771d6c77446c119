#include "shape/container.h"

#include "compression/streams.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace orvix::shape {

namespace {

// The file's own folder missing is told apart from the file missing, as users expect.
ErrorCode openError(int err, const QByteArray& path) {
    switch (err) {
    case ENOENT: {
        const auto slash = path.lastIndexOf('/');
        if (slash > 0) {
            struct stat st {};
            if (::stat(path.left(slash).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
                return ErrorCode::PathNotFound;
        }
        return ErrorCode::FileNotFound;
    }
    case ENOTDIR:
        return ErrorCode::PathNotFound;
    case EACCES:
    case EPERM:
        return ErrorCode::PermissionDenied;
    case ENOMEM:
        return ErrorCode::OutOfMemory;
    case EIO:
        return ErrorCode::DeviceIO;
    default:
        return ErrorCode::PathFileAccess;
    }
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

std::uint32_t readU32(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
           std::uint32_t{b[at + 3]} << 24;
}

} // namespace

std::optional<std::vector<std::uint8_t>> readWholeFile(const QString& path, ErrorCode& error,
                                                       std::int64_t maxBytes) {
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty()) {
        error = ErrorCode::PathFileAccess;
        return std::nullopt;
    }
    // Only regular files: a folder or a device has no length to read up to, and opening a
    // named pipe would wait for a writer for ever. The kind is checked before opening, and
    // again on what was opened (without waiting) in case the name changed in between.
    struct stat st {};
    if (::stat(name.constData(), &st) != 0) {
        error = openError(errno, name);
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        error = ErrorCode::PathFileAccess;
        return std::nullopt;
    }
    FileDescriptor fd(::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) {
        error = openError(errno, name);
        return std::nullopt;
    }
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        error = ErrorCode::PathFileAccess;
        return std::nullopt;
    }
    if (st.st_size > maxBytes) {
        error = ErrorCode::OutOfMemory;
        return std::nullopt;
    }
    try {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size));
        std::size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd.get(), bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                error = errno == EISDIR ? ErrorCode::PathFileAccess : ErrorCode::DeviceIO;
                return std::nullopt;
            }
            if (n == 0) break; // the file shrank while we read it
            got += static_cast<std::size_t>(n);
        }
        bytes.resize(got);
        return bytes;
    } catch (const std::bad_alloc&) {
        error = ErrorCode::OutOfMemory;
        return std::nullopt;
    }
}

std::int32_t unpackContainer(std::span<const std::uint8_t> file, std::vector<std::uint8_t>& bData) {
    if (file.size() <= kContainerHeader) return errorNumber(ErrorCode::InputPastEnd);
    const bool compressed = file[7] > 0x40;
    const auto payload = file.subspan(kContainerHeader);
    if (!compressed) {
        bData.assign(payload.begin(), payload.end());
        return 0;
    }
    const std::uint32_t size = readU32(file, 8);
    const std::int32_t origSize = size == kUnknownSize
                                      ? kUnknownSizeRoom
                                      : static_cast<std::int32_t>(std::min<std::uint32_t>(
                                            size, std::numeric_limits<std::int32_t>::max()));
    // Expanded straight from the file's bytes, with the room and codes of
    // Morvane::DecompressData (the expected size and one spare byte); the payload is not
    // copied first, so the file costs its own bytes and what it really expands to.
    if (payload.size() < 2) {
        bData.assign(payload.begin(), payload.end());
        return 0;
    }
    compression::Result expanded = compression::expandBuffer(payload, std::int64_t{origSize} + 1);
    if (expanded.code == 0)
        bData = std::move(expanded.bytes);
    else
        bData.assign(payload.begin(), payload.end()); // as a failed expansion leaves it
    return expanded.code;
}

} // namespace orvix::shape
