// dump and save: a REF file through a fresh catalogue, as the editor reads and writes it.

#include "cli/commands.h"
#include "cli/json.h"
#include "cli/output.h"
#include "cli/scratch.h"
#include "core/catalogue.h"
#include "core/funciones.h"
#include "core/refformat.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <optional>
#include <unistd.h>

namespace kestrin::cli {

namespace {

// Streams table `abrir` in name order to standard output, one JSON object per row.
void writeRows(Catalogue& catalogue) {
    std::string out;
    out.reserve(1 << 20);
    catalogue.forEachObject([&out](const Catalogue::Utf8Row& row) {
        out += '{';
        for (size_t c = 0; c < row.size(); ++c) {
            if (c) out += ',';
            out += '"';
            out += columnNames[c];
            out += "\":";
            appendJsonString(out, row[c]);
        }
        out += "}\n";
        if (out.size() > (1 << 20) - 4096) {
            writeOutput(out);
            out.clear();
        }
    });
    writeOutput(out);
    finishOutput();
}

} // namespace

void error(const QString& message) {
    const QByteArray text = (QStringLiteral("kestrin-cli: ") + message + u'\n').toUtf8();
    std::fwrite(text.data(), 1, size_t(text.size()), stderr);
}

int dump(const QStringList& args) {
    if (args.size() != 1) {
        error(QStringLiteral("uso: kestrin-cli dump FILE.ref"));
        return 2;
    }
    const QString path = args[0];
    if (!readable(path)) return 2;
    try {
        ScratchCatalogue catalogue;
        const std::optional<int> failed = load(*catalogue, path);
        if (failed == 2) return 2;
        writeRows(*catalogue);
        return failed.value_or(0);
    } catch (const CatalogueError& e) {
        error(e.message());
        return 2;
    }
}

int save(const QStringList& args) {
    if (args.size() != 2) {
        error(QStringLiteral("uso: kestrin-cli save IN.ref OUT.ref"));
        return 2;
    }
    if (!readable(args[0])) return 2;
    try {
        ScratchCatalogue catalogue;
        // Without a header nothing was read: OUT is left alone rather than emptied.
        if (const std::optional<int> failed = load(*catalogue, args[0])) return *failed;
        const SaveResult saved = guardarref(*catalogue, args[1]);
        if (!saved.ok) {
            error(QStringLiteral("%1: %2").arg(args[1], saved.error));
            return 2;
        }
        return 0;
    } catch (const CatalogueError& e) {
        error(e.message());
        return 2;
    }
}

} // namespace kestrin::cli
