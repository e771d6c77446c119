#pragma once

// Exporting chosen objects of the catalogue to another REF file, new or appended to.

#include "core/catalogue.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace kestrin {

enum class ExportMode {
    overwrite, // "Sobreescribir datos si el archivo existe"
    insert,    // "Insertar datos en el archivo si éste existe"
};

// The blocks of every row of each name, name after name in the order given: a name held
// by several rows gives all of them, and a name given twice gives its rows twice.
QString exportText(Catalogue& catalogue, const QStringList& names);

// The file that an export of `blocks` leaves behind, given what the destination holds now
// (nothing when it does not exist). A new or replaced file is the header, an empty line,
// the blocks and one more CR LF; an insert adds the blocks and the CR LF after the old bytes.
// Text that fits Windows-1252 is written single-byte. A file that starts with the UTF-16 LE
// byte-order mark is extended in UTF-16 LE, and text that Windows-1252 cannot hold turns
// the whole file into UTF-16 LE with its mark (old content unchanged) instead of losing it.
QByteArray exportBytes(const std::optional<QByteArray>& existing, QStringView blocks,
                       ExportMode mode);

// Writes the export to `path`, replacing the file in one step so that it is either as it
// was or complete. Returns the reason when it cannot.
std::optional<QString> writeExport(const QString& path, QStringView blocks, ExportMode mode);

} // namespace kestrin
