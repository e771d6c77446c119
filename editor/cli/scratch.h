#pragma once

// What the commands that read a REF file share: a fresh catalogue in a temporary folder,
// removed however the command ends, the terminal's progress bar, and reading the file into
// it with the editor's rules.

#include "core/catalogue.h"
#include "core/progress.h"

#include <QTemporaryDir>
#include <csignal>
#include <optional>

namespace kestrin::cli {

// A progress bar on standard error when it is a terminal; nothing otherwise.
class TerminalProgress final : public ProgressStatus {
public:
    TerminalProgress();
    ~TerminalProgress() override;
    void setMaximum(int maximum) override { maximum_ = maximum; }
    void setValue(int value) override;
    int value() const override { return value_; }
    void setStatusText(const QString&) override {}

private:
    bool enabled_;
    bool drawn_ = false;
    int maximum_ = 0, value_ = 0, shown_ = -1;
};

// Removes what the signal handler must remove for one scratch folder, from the moment it
// is armed until this object goes. Handlers for the signals that end a command (SIGINT,
// SIGTERM, SIGHUP, SIGPIPE, SIGQUIT and SIGABRT, unless the caller ignores them) are set
// the first time one is armed; they remove every armed folder and end the process by the
// same signal.
class ScratchCleanup {
public:
    ScratchCleanup() = default;
    ~ScratchCleanup();
    ScratchCleanup(const ScratchCleanup&) = delete;
    ScratchCleanup& operator=(const ScratchCleanup&) = delete;

    // The folder and the catalogue file in it (with its journal and lock beside it).
    void arm(const QString& folder, const QString& catalogue);

private:
    int slot_ = -1;
};

// Holds back the signals that end a command while it lives, or until released.
class HeldSignals {
public:
    HeldSignals();
    ~HeldSignals() { release(); }
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;
    void release();

private:
    sigset_t previous_{};
    bool held_ = false;
};

// A catalogue that lives in a folder of its own under the temporary folder
// ("kestrin-cli-XXXXXX") for the length of one command, and goes with it: on return, on an
// exception, and on the signals above. A process killed outright leaves its folder behind;
// the next scratch catalogue removes such folders, known by a lock whose process is gone.
class ScratchCatalogue {
public:
    ScratchCatalogue();
    ~ScratchCatalogue();
    ScratchCatalogue(const ScratchCatalogue&) = delete;
    ScratchCatalogue& operator=(const ScratchCatalogue&) = delete;
    Catalogue& operator*() { return *catalogue_; }

private:
    ScratchCleanup cleanup_; // first in, last out: it covers the folder's whole life
    HeldSignals held_;       // no signal between making the folder and arming its removal
    QTemporaryDir dir_;
    std::optional<Catalogue> catalogue_;
};

// Removes the scratch folders of this user whose lock names a process that is gone.
void removeAbandonedScratchFolders();

// Checks that the file can be read before any work starts, for a clear message.
bool readable(const QString& path);

// Loads the file into `abrir`. Returns the exit status to use when loading failed.
std::optional<int> load(Catalogue& catalogue, const QString& path);

} // namespace kestrin::cli
