#include "core/fileio.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrin {

namespace {

// The system's own text for an error number ("No space left on device").
QString systemReason(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

// A file descriptor closed with its scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Closes now, for the error that a close may report (a full disk over NFS).
    int close() {
        const int rc = ::close(fd_);
        fd_ = -1;
        return rc;
    }

private:
    int fd_;
};

// The file a save lands in: a symbolic link is followed to its target, so the link stays.
QString finalTarget(const QString& path) {
    QFileInfo info(path);
    for (int depth = 0; depth < 128 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.isSymLink() ? path : info.filePath();
}

bool writeAll(int fd, const char* data, qsizetype size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

} // namespace

std::optional<QByteArray> readWholeFile(const QString& path, QString* error) {
    auto failed = [error](const QString& reason) -> std::optional<QByteArray> {
        if (error) *error = reason;
        return std::nullopt;
    };
    const QByteArray name = QFile::encodeName(path);
    // Only regular files: opening a named pipe would wait for a writer for ever. The kind is
    // checked before opening, and again on what was opened (without waiting).
    struct stat st {};
    if (name.isEmpty() || ::stat(name.constData(), &st) != 0)
        return failed(systemReason(name.isEmpty() ? ENOENT : errno));
    if (!S_ISREG(st.st_mode)) return failed(QStringLiteral("no es un archivo normal"));
    Descriptor fd(::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) return failed(systemReason(errno));
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return failed(QStringLiteral("no es un archivo normal"));
    try {
        QByteArray bytes;
        bytes.resize(qsizetype(st.st_size));
        qsizetype got = 0;
        for (;;) {
            if (got == bytes.size()) bytes.resize(got + 65536); // the file grew meanwhile
            const ssize_t n = ::read(fd.get(), bytes.data() + got, size_t(bytes.size() - got));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return failed(systemReason(errno));
            if (n == 0) break;
            got += n;
        }
        bytes.resize(got);
        return bytes;
    } catch (const std::bad_alloc&) {
        return failed(QStringLiteral("no hay memoria suficiente para leerlo"));
    }
}

std::optional<QString> replaceFile(const QString& path, const QByteArray& bytes) {
    const QFileInfo info(path);
    if (info.exists() && (!info.isFile() || !info.isWritable()))
        return QStringLiteral("No se puede escribir en %1: permiso denegado").arg(path);
    const QByteArray target = QFile::encodeName(finalTarget(path));
    struct stat existing {};
    const bool replacing = ::stat(target.constData(), &existing) == 0;

    // The new bytes go to a file of a fresh name beside the target, made as a new file would
    // be (mode 0666 less the umask), or with the mode of the file it replaces.
    QByteArray temporary;
    int raw = -1;
    for (int attempt = 0; attempt < 100 && raw < 0; ++attempt) {
        temporary = target + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        raw = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (raw < 0 && errno != EEXIST) break;
    }
    if (raw < 0) return systemReason(errno);
    Descriptor fd(raw);
    auto abandon = [&temporary](int err) {
        ::unlink(temporary.constData());
        return systemReason(err);
    };
    if (replacing && ::fchmod(fd.get(), existing.st_mode & 07777) != 0) return abandon(errno);
    if (!writeAll(fd.get(), bytes.constData(), bytes.size())) return abandon(errno);
    if (::fsync(fd.get()) != 0 && errno != EINVAL) return abandon(errno);
    if (fd.close() != 0) return abandon(errno);
    if (::rename(temporary.constData(), target.constData()) != 0) return abandon(errno);
    return std::nullopt;
}

} // namespace kestrin
