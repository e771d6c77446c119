#include "cli/scratch.h"

#include "cli/commands.h"
#include "core/funciones.h"
#include "core/refformat.h"

#include <QFileInfo>
#include <cstdio>
#include <unistd.h>

namespace kestrin::cli {

TerminalProgress::TerminalProgress() : enabled_(isatty(fileno(stderr))) {}

TerminalProgress::~TerminalProgress() {
    if (drawn_) std::fputs("\r\033[K", stderr);
}

void TerminalProgress::setValue(int value) {
    value_ = value;
    if (!enabled_ || maximum_ <= 0) return;
    const int percent = int(qint64(value) * 100 / maximum_);
    if (percent == shown_) return;
    shown_ = percent;
    drawn_ = true;
    const int filled = percent * 40 / 100;
    std::fprintf(stderr, "\r[%.*s%*s] %3d%%", filled, "########################################",
                 40 - filled, "", percent);
    std::fflush(stderr);
}

ScratchCatalogue::ScratchCatalogue() {
    if (!dir_.isValid())
        throw CatalogueError(QStringLiteral("no se puede crear una carpeta temporal"));
    catalogue_.emplace(Catalogue::rebuild(dir_.filePath(QStringLiteral("kestrin.dre"))));
}

ScratchCatalogue::~ScratchCatalogue() {
    catalogue_->close(true);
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
