#pragma once

// What the commands that read a REF file share: a fresh catalogue in a temporary folder,
// the terminal's progress bar, and reading the file into it with the editor's rules.

#include "core/catalogue.h"
#include "core/progress.h"

#include <QTemporaryDir>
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

// A catalogue that lives in a temporary folder for the length of one command.
class ScratchCatalogue {
public:
    ScratchCatalogue();
    ~ScratchCatalogue();
    Catalogue& operator*() { return *catalogue_; }

private:
    QTemporaryDir dir_;
    std::optional<Catalogue> catalogue_;
};

// Checks that the file can be read before any work starts, for a clear message.
bool readable(const QString& path);

// Loads the file into `abrir`. Returns the exit status to use when loading failed.
std::optional<int> load(Catalogue& catalogue, const QString& path);

} // namespace kestrin::cli
