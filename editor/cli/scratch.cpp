/*
 * Gives commands a throwaway catalogue in its own temporary folder and removes that folder however
 * the process ends. ScratchCatalogue creates the folder and arms a signal-handler slot naming it
 * and its three catalogue files. It then sweeps folders left by dead processes and rebuilds the
 * catalogue. Its destructor closes the catalogue and removes the folder, and ScratchCleanup
 * disarms the slot. The terminal progress bar, the readability check and REF loading used by the
 * commands live here too.
 */
#include "cli/scratch.h"

#include "cli/commands.h"
#include "core/funciones.h"
#include "core/refformat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <array>
#include <atomic>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <pthread.h>
#include <unistd.h>

namespace kestrin::cli {

namespace {

const QString folderPrefix = QStringLiteral("kestrin-cli-");
const QString catalogueName = QStringLiteral("kestrin.dre");

// What the signal handler removes, kept as plain bytes so that it needs nothing but
// unlink and rmdir, which are safe to call there. Room for a few folders, for commands that
// work through several files.
struct Slot {
    // Set only after every path is copied, so the handler never reads a half-filled slot.
    std::atomic<bool> armed{false};
    std::array<char, PATH_MAX> folder{};
    std::array<std::array<char, PATH_MAX>, 3> files{};
};
// With all four slots armed, a further scratch catalogue goes unarmed and relies on the sweep of a
// later command.
std::array<Slot, 4> armedFolders;

// Files go before the folder, since rmdir removes only an empty folder; an empty file entry is
// skipped.
void removeSlot(Slot& s) {
    for (const auto& file : s.files)
        if (file[0]) ::unlink(file.data());
    ::rmdir(s.folder.data());
}

// After cleanup the default action is restored and the signal raised again, so the process ends as
// that signal would have ended it.
extern "C" void endBySignal(int signalNumber) {
    for (Slot& s : armedFolders)
        if (s.armed.load()) removeSlot(s);
    ::signal(signalNumber, SIG_DFL);
    ::raise(signalNumber);
}

void installHandlers() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT, SIGABRT}) {
        struct sigaction current {};
        if (::sigaction(signalNumber, nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
            continue; // ignored by whoever started us (nohup, a background job): left so
        struct sigaction handler {};
        handler.sa_handler = endBySignal;
        sigemptyset(&handler.sa_mask);
        ::sigaction(signalNumber, &handler, nullptr);
    }
}

// Copies the encoded path with its terminating zero; a path of PATH_MAX bytes or more does not fit
// and gives false.
bool copyPath(std::array<char, PATH_MAX>& to, const QString& path) {
    const QByteArray bytes = QFile::encodeName(path);
    if (bytes.size() >= qsizetype(to.size())) return false;
    std::memcpy(to.data(), bytes.constData(), size_t(bytes.size()) + 1);
    return true;
}

} // namespace

// Draws only when standard error is a terminal, so redirected logs get no bar.
TerminalProgress::TerminalProgress() : enabled_(isatty(fileno(stderr))) {}

// Carriage return and erase-to-end-of-line clear a bar that was drawn.
TerminalProgress::~TerminalProgress() {
    if (drawn_) std::fputs("\r\033[K", stderr);
}

void TerminalProgress::setValue(int value) {
    value_ = value;
    if (!enabled_ || maximum_ <= 0) return;
    // qint64 keeps value * 100 from overflowing. Redrawing happens only when the whole percentage
    // changes; for example 250 of 1000 gives 25%, which fills 10 of the 40 marks.
    const int percent = int(qint64(value) * 100 / maximum_);
    if (percent == shown_) return;
    shown_ = percent;
    drawn_ = true;
    const int filled = percent * 40 / 100;
    std::fprintf(stderr, "\r[%.*s%*s] %3d%%", filled, "########################################",
                 40 - filled, "", percent);
    std::fflush(stderr);
}

void ScratchCleanup::arm(const QString& folder, const QString& catalogue) {
    installHandlers();
    for (int i = 0; i < int(armedFolders.size()); ++i) {
        Slot& s = armedFolders[size_t(i)];
        if (s.armed.load()) continue;
        const QString files[] = {catalogue, catalogue + QStringLiteral("-journal"),
                                 catalogue + QStringLiteral(".lock")};
        bool fits = copyPath(s.folder, folder);
        for (size_t f = 0; f < s.files.size(); ++f)
            fits = fits && copyPath(s.files[f], files[f]);
        // A partly copied slot is left unarmed, so the handler never reads it.
        if (!fits) return; // a name this long is left to the sweep of a later command
        s.armed.store(true);
        slot_ = i;
        return;
    }
}

ScratchCleanup::~ScratchCleanup() {
    if (slot_ >= 0) armedFolders[size_t(slot_)].armed.store(false);
}

// Blocks the ending signals for this thread and keeps the old mask; held_ records whether blocking
// worked, so release restores the mask only then.
HeldSignals::HeldSignals() {
    sigset_t ending;
    sigemptyset(&ending);
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT})
        sigaddset(&ending, signalNumber);
    held_ = ::pthread_sigmask(SIG_BLOCK, &ending, &previous_) == 0;
}

void HeldSignals::release() {
    if (!held_) return;
    held_ = false;
    ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); // a signal held back arrives now
}

ScratchCatalogue::ScratchCatalogue() : dir_(QDir::tempPath() + u'/' + folderPrefix + "XXXXXX") {
    if (!dir_.isValid())
        throw CatalogueError(
            QStringLiteral("no se puede crear una carpeta temporal: %1").arg(dir_.errorString()));
    const QString path = dir_.filePath(catalogueName);
    cleanup_.arm(dir_.path(), path);
    // The ending signals are let through only once the slot is armed, so the handler then knows
    // which folder to remove.
    held_.release();
    // The sweep skips this command's own folder, which has no lock file until the catalogue is
    // built.
    removeAbandonedScratchFolders();
    catalogue_.emplace(Catalogue::rebuild(path));
}

ScratchCatalogue::~ScratchCatalogue() {
    // The catalogue is closed before its folder is removed.
    catalogue_->close(true);
    catalogue_.reset();
    dir_.remove();
}

void removeAbandonedScratchFolders() {
    const QDir temp(QDir::tempPath());
    const QFileInfoList folders =
        temp.entryInfoList({folderPrefix + u'*'}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo& folder : folders) {
        // Symbolic links and folders of other users are never touched.
        if (folder.isSymLink() || folder.ownerId() != ::getuid()) continue;
        const QString lockPath = QDir(folder.filePath()).filePath(catalogueName + ".lock");
        if (!QFileInfo::exists(lockPath)) continue;
        QLockFile lock(lockPath);
        lock.setStaleLockTime(0); // taken only when the process it names is gone
        // A lock held by a live process fails at once, and its folder is kept.
        if (!lock.tryLock(0)) continue;
        lock.unlock();
        QDir(folder.filePath()).removeRecursively();
    }
}

bool readable(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) {
        error(QStringLiteral("%1: no existe").arg(path));
        return false;
    }
    if (!info.isFile() || !info.isReadable()) {
        error(QStringLiteral("%1: no se puede leer").arg(path));
        return false;
    }
    return true;
}

// Returns nothing when the file was read and had its header, 2 when it could not be read, and 1
// when the header line is missing. Skipped blocks are reported but do not change the result.
std::optional<int> load(Catalogue& catalogue, const QString& path) {
    TerminalProgress progress;
    const LoadResult r = cargarref(catalogue, path + QStringLiteral("||abrir"), &progress);
    if (!r.fileRead) {
        error(QStringLiteral("%1: %2").arg(path, r.error));
        return 2;
    }
    for (const SkippedBlock& b : r.skipped)
        error(QStringLiteral("%1:%2: bloque omitido \"%3\": %4")
                  .arg(path)
                  .arg(b.line)
                  .arg(b.firstLine, b.reason));
    if (!r.headerFound) {
        error(QStringLiteral("%1: falta la línea de cabecera %2").arg(path, ref::header));
        return 1;
    }
    return std::nullopt;
}

} // namespace kestrin::cli
