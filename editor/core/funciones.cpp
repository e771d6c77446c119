/*
 * Loads a REF file into a catalogue table and writes the catalogue back out as a REF file.
 * cargarref empties the table, decodes the file and skips lines up to the header. It then feeds
 * each line to a block collector, whose finished blocks are parsed and stored through one bulk
 * insert, and it records each skipped block with its first line and the reason. guardarref reads
 * all rows and renders them with refFileBytes, which passes the text through convertirref to fix
 * the header line and the UTF-16 LE encoding. The destination is then replaced in one step.
 */
#include "core/funciones.h"

#include "core/fileio.h"
#include "core/refformat.h"

#include <QtEndian>
#include <new>

namespace kestrin {

namespace {

const QString lineEnd = QStringLiteral("\r\n");

// A skipped block's first line as reports show it: a line of megabytes says no more than
// its beginning does.
QString shortened(QStringView line) {
    qsizetype shown = 100;
    if (line.size() <= shown) return line.toString();
    // If the 100th unit is a high surrogate, cutting after it would split a pair, so 99 units are
    // kept before the ellipsis.
    if (line[shown - 1].isHighSurrogate()) --shown; // never half a character
    return line.first(shown).toString() + QChar(0x2026);
}

} // namespace

LoadResult cargarref(Catalogue& catalogue, const QString& target, ProgressStatus* progress) {
    LoadResult result;
    // "file.ref||name" picks the table named after the last "||". Without "||" the whole target is
    // the path and the main table is used.
    const qsizetype bar = target.lastIndexOf(QStringLiteral("||"));
    const QString path = bar < 0 ? target : target.left(bar);
    const std::optional<Table> table = bar < 0 ? std::optional<Table>(Table::abrir)
                                               : tableFromName(QStringView(target).sliced(bar + 2));
    if (!table) {
        result.error = QStringLiteral("Tabla desconocida: %1").arg(target.mid(bar + 2));
        return result;
    }
    const bool mainTable = *table == Table::abrir;
    if (!mainTable) progress = nullptr; // the import leaves the main window's bars alone

    auto insert = catalogue.bulkInsert(*table);
    // The table is cleared before the file is read, so a failed read still commits an empty table.
    insert.clearTable();

    const std::optional<QByteArray> bytes = readWholeFile(path, &result.error);
    if (!bytes) {
        insert.commit(); // the table stays empty
        return result;
    }
    result.fileRead = true;
    const QString text = ref::decode(*bytes);

    result.lineCount = ref::countLines(text);
    if (progress) {
        progress->setValue(0);
        progress->setMaximum(int(result.lineCount));
        progress->setStatusText(QString::number(result.lineCount) + QStringLiteral(" líneas"));
    }

    ref::LineSplitter lines(text);
    ref::BlockCollector blocks;
    const auto store = [&](std::span<const QStringView> block, qsizetype start) {
        ref::BlockProblem problem;
        const std::optional<ObjectView> record = ref::analizarbloqueView(block, &problem);
        // A block is skipped when parsing fails, with the parser's reason, or when the insert
        // fails, with the catalogue's last error.
        if (record && insert.insert(*record)) {
            ++result.stored;
            return;
        }
        result.skipped.push_back(
            {start, shortened(block.front()), record ? insert.lastError() : problem.reason});
    };
    qsizetype lineNumber = 0;
    QStringView line;
    while (lines.next(line)) {
        ++lineNumber;
        if (progress) progress->setValue(int(lineNumber));
        // Lines up to and including the first one that holds the header never reach the collector.
        // A file with no header stores nothing but its lines are still counted.
        if (!result.headerFound) {
            result.headerFound = line.contains(ref::header);
            continue;
        }
        blocks.feed(line, lineNumber, store);
    }
    insert.commit();
    return result;
}

QByteArray refFileBytes(const std::vector<ObjectRecord>& rows, ProgressStatus* progress) {
    QString text;
    text.reserve(qsizetype(rows.size()) * 160 + 64);
    text += ref::header;
    text += lineEnd;
    text += lineEnd;
    if (progress) {
        progress->setValue(0);
        progress->setMaximum(int(rows.size()));
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        if (progress) progress->setValue(int(i + 1));
        ref::escribirbloque(text, rows[i]);
    }
    return convertirref(text);
}

QByteArray convertirref(QStringView text) {
    QString out;
    out.reserve(text.size() + 64);
    ref::LineSplitter lines(text);
    QStringView line;
    bool first = true;
    while (lines.next(line)) {
        // The first line is replaced by the header whatever it holds. refFileBytes already starts
        // with the header, so its output is unchanged there.
        out += first ? ref::header : line;
        out += lineEnd;
        first = false;
    }
    // When the splitter yields no line at all, the output is just the header and CR LF.
    if (first) {
        out += ref::header;
        out += lineEnd;
    }

    // Two bytes for the byte-order mark plus two per UTF-16 unit: 10 units give 22 bytes.
    QByteArray bytes(2 + out.size() * 2, Qt::Uninitialized);
    bytes[0] = char(0xFF);
    bytes[1] = char(0xFE);
    qToLittleEndian<char16_t>(out.utf16(), out.size(), bytes.data() + 2);
    return bytes;
}

SaveResult guardarref(Catalogue& catalogue, const QString& destination, ProgressStatus* progress) {
    SaveResult result;
    try {
        const std::vector<ObjectRecord> rows = catalogue.allObjects();
        result.rows = qsizetype(rows.size());
        const QByteArray bytes = refFileBytes(rows, progress);
        // A write failure leaves ok false and puts replaceFile's reason in error.
        if (const auto error = replaceFile(destination, bytes))
            result.error = *error;
        else
            result.ok = true;
    } catch (const CatalogueError& e) {
        result.error = e.message();
    } catch (const std::bad_alloc&) { // the destination is left as it was
        result.error = QStringLiteral("no hay memoria suficiente para preparar el archivo");
    }
    // The bar goes back to zero whether the save succeeded or failed.
    if (progress) progress->setValue(0);
    return result;
}

} // namespace kestrin
