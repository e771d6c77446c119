#include "core/exportacion.h"

#include "core/fileio.h"
#include "core/refformat.h"

#include <QFileInfo>
#include <QHash>
#include <QtEndian>

namespace kestrin {

namespace {

QByteArray utf16le(QStringView text) {
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    qToLittleEndian<char16_t>(text.utf16(), text.size(), bytes.data());
    return bytes;
}

bool startsWithMark(const QByteArray& bytes) {
    return bytes.startsWith(QByteArrayView("\xFF\xFE", 2));
}

// Single-byte when the text fits the code page, else UTF-16 LE with its mark.
QByteArray encodeNewFile(QStringView text) {
    if (std::optional<QByteArray> single = ref::encodeWindows1252(text)) return *single;
    return QByteArray("\xFF\xFE", 2) + utf16le(text);
}

} // namespace

QString exportText(Catalogue& catalogue, const QStringList& names) {
    if (names.isEmpty()) return {};
    // One query instead of one per name: a few thousand marked names would otherwise scan
    // the table a few thousand times. Rows are grouped by name as the catalogue compares
    // names (their lower-case forms), each group in the order the name's own query gives.
    const std::vector<ObjectRecord> rows = catalogue.allObjects();
    QHash<QString, std::vector<const ObjectRecord*>> byName;
    for (const ObjectRecord& row : rows)
        byName[row.archivo.toLower()].push_back(&row);
    QString text;
    for (const QString& name : names) {
        const auto group = byName.constFind(name.toLower());
        if (group == byName.cend()) continue;
        for (const ObjectRecord* row : *group)
            ref::escribirbloque(text, *row);
    }
    return text;
}

QByteArray exportBytes(const std::optional<QByteArray>& existing, QStringView blocks,
                       ExportMode mode) {
    const QString added = blocks.toString() + QStringLiteral("\r\n");
    if (mode == ExportMode::overwrite || !existing)
        return encodeNewFile(ref::header.toString() + QStringLiteral("\r\n\r\n") + added);
    if (startsWithMark(*existing)) return *existing + utf16le(added);
    if (std::optional<QByteArray> single = ref::encodeWindows1252(added))
        return *existing + *single;
    return encodeNewFile(ref::decode(*existing) + added);
}

std::optional<QString> writeExport(const QString& path, QStringView blocks, ExportMode mode) {
    std::optional<QByteArray> existing;
    if (mode == ExportMode::insert && QFileInfo::exists(path)) {
        QString error;
        existing = readWholeFile(path, &error);
        if (!existing) return error;
    }
    return replaceFile(path, exportBytes(existing, blocks, mode));
}

} // namespace kestrin
