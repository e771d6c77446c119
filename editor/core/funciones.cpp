#include "core/funciones.h"

#include "core/fileio.h"
#include "core/refformat.h"

#include <QtEndian>
#include <new>

namespace kestrin {

namespace {

const QString lineEnd = QStringLiteral("\r\n");

// A block's first line as a report shows it: a line of any length is cut to what a reader
// takes in at a glance, so a huge line costs neither memory nor a flood of output.
QString reportedLine(QStringView line) {
    constexpr qsizetype shown = 200;
    if (line.size() <= shown) return line.toString();
    qsizetype cut = shown;
    if (line[cut - 1].isHighSurrogate()) --cut; // never half a character
    return line.first(cut).toString() + QStringLiteral("… (%1 caracteres)").arg(line.size());
}

} // namespace

LoadResult cargarref(Catalogue& catalogue, const QString& target, ProgressStatus* progress) {
    LoadResult result;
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
    std::vector<QStringView> block;
    qsizetype lineNumber = 0, blockStart = 0;
    QStringView line;
    while (lines.next(line)) {
        ++lineNumber;
        if (progress) progress->setValue(int(lineNumber));
        if (!result.headerFound) {
            result.headerFound = line.contains(ref::header);
            continue;
        }
        if (ref::isSkipLine(line) || line.isEmpty()) continue;
        if (!ref::closesBlock(line)) {
            if (block.empty()) blockStart = lineNumber;
            block.push_back(line);
            continue;
        }
        ref::BlockProblem problem;
        const std::optional<ObjectView> record = ref::analizarbloqueView(block, &problem);
        if (!record) {
            result.skipped.push_back({blockStart, reportedLine(block.front()), problem.reason});
        } else if (insert.insert(*record)) {
            ++result.stored;
        } else {
            result.skipped.push_back({block.empty() ? lineNumber : blockStart,
                                      block.empty() ? QString() : reportedLine(block.front()),
                                      insert.lastError()});
        }
        block.clear();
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
        out += first ? ref::header : line;
        out += lineEnd;
        first = false;
    }
    if (first) {
        out += ref::header;
        out += lineEnd;
    }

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
        if (const auto error = replaceFile(destination, bytes))
            result.error = *error;
        else
            result.ok = true;
    } catch (const CatalogueError& e) {
        result.error = e.message();
    } catch (const std::bad_alloc&) { // the destination is left as it was
        result.error = QStringLiteral("no hay memoria suficiente para preparar el archivo");
    }
    if (progress) progress->setValue(0);
    return result;
}

} // namespace kestrin
