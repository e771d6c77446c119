// export and check: the export dialog and the missing-files report, without windows.

#include "cli/commands.h"
#include "cli/output.h"
#include "cli/scratch.h"
#include "core/comparacion.h"
#include "core/exportacion.h"
#include "core/shapecheck.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <algorithm>

namespace kestrin::cli {

namespace {

// The dialog's list entries that `names` mark, in list order. Each name marks the next
// entry of that name not yet marked (letter case aside, as the catalogue compares names),
// so a name held by two rows exports both once and naming it twice exports them twice, as
// marking both of its entries does. Names the list lacks are gathered in `unknown`.
QStringList markedEntries(const QStringList& list, const QStringList& names, QStringList& unknown) {
    QHash<QString, std::vector<qsizetype>> entriesOf; // lower-cased name -> its entries
    for (qsizetype i = 0; i < list.size(); ++i)
        entriesOf[list[i].toLower()].push_back(i);
    std::vector<bool> marked(size_t(list.size()), false);
    for (const QString& name : names) {
        const auto entries = entriesOf.constFind(name.toLower());
        if (entries == entriesOf.cend()) {
            unknown.append(name);
            continue;
        }
        const auto next = std::find_if(entries->begin(), entries->end(),
                                       [&](qsizetype i) { return !marked[size_t(i)]; });
        if (next != entries->end()) marked[size_t(*next)] = true;
    }
    QStringList chosen;
    for (qsizetype i = 0; i < list.size(); ++i)
        if (marked[size_t(i)]) chosen.append(list[i]);
    return chosen;
}

} // namespace

int exportObjects(const QStringList& args) {
    const QString usage =
        QStringLiteral("uso: kestrin-cli export [--overwrite] IN.ref OUT.ref NOMBRE...");
    ExportMode mode = ExportMode::insert;
    QStringList positional;
    bool options = true;
    for (const QString& a : args) {
        if (options && a == u"--overwrite") {
            mode = ExportMode::overwrite;
        } else if (options && a == u"--") {
            options = false;
        } else if (options && a.startsWith(u"--")) {
            error(QStringLiteral("opción desconocida: %1; %2").arg(a, usage));
            return 2;
        } else {
            positional.append(a);
        }
    }
    if (positional.size() < 3) {
        error(usage);
        return 2;
    }
    const QString in = positional.takeFirst();
    const QString out = positional.takeFirst();
    if (!readable(in)) return 2;
    try {
        ScratchCatalogue catalogue;
        if (const std::optional<int> failed = load(*catalogue, in)) return *failed;
        QStringList list = (*catalogue).fileNames();
        list.removeAll(QString());
        QStringList unknown;
        const QStringList entries = markedEntries(list, positional, unknown);
        if (!unknown.isEmpty()) {
            for (const QString& name : unknown)
                error(QStringLiteral("%1: no hay ningún objeto %2").arg(in, name));
            error(QStringLiteral("no se ha escrito %1").arg(out));
            return 1;
        }
        if (const auto failed = writeExport(out, exportText(*catalogue, entries), mode)) {
            error(QStringLiteral("%1: %2").arg(out, *failed));
            return 2;
        }
        return 0;
    } catch (const CatalogueError& e) {
        error(e.message());
        return 2;
    }
}

int check(const QStringList& args) {
    const QString usage = QStringLiteral("uso: kestrin-cli check [--deep] FILE.ref");
    bool deep = false;
    QStringList positional;
    for (const QString& a : args) {
        if (a == u"--deep") {
            deep = true;
        } else if (a.startsWith(u"--")) {
            error(QStringLiteral("opción desconocida: %1; %2").arg(a, usage));
            return 2;
        } else {
            positional.append(a);
        }
    }
    if (positional.size() != 1) {
        error(usage);
        return 2;
    }
    const QString path = positional[0];
    if (!readable(path)) return 2;
    try {
        ScratchCatalogue catalogue;
        // A file without the header line holds no objects to check: not a REF file.
        if (load(*catalogue, path)) return 2;
        QStringList names = (*catalogue).fileNames();
        names.removeAll(QString());
        const QFileInfo info(path);
        const QString route = info.absolutePath() + u'/';
        const QStringList missing = missingFiles(names, route);
        QString text =
            reportText(buildReport(missing, info.fileName(), QDateTime::currentDateTime()));
        bool problems = !missing.isEmpty();
        if (deep) {
            std::vector<ShapeFinding> findings;
            {
                TerminalProgress progress;
                findings = checkShapes(names, route, &progress);
            }
            text += shapeFindingsText(findings);
            problems = problems || !findings.empty();
        }
        const QByteArray bytes = text.toUtf8();
        writeOutput({bytes.constData(), size_t(bytes.size())});
        finishOutput();
        return problems ? 1 : 0;
    } catch (const CatalogueError& e) {
        error(e.message());
        return 2;
    }
}

} // namespace kestrin::cli
