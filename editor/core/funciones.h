#pragma once

// Reading a REF file into the catalogue and writing the catalogue back out as one.

#include "core/catalogue.h"
#include "core/progress.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace kestrin {

// A block that was read but not stored.
struct SkippedBlock {
    qsizetype line = 0; // line of the file where the block starts (from 1)
    QString firstLine;  // the block's first line, as read; past 100 characters cut, with "…"
    QString reason;
};

struct LoadResult {
    bool headerFound = false; // the file held the header line
    bool fileRead = false;    // false when the file could not be opened or read
    QString error;            // why, when it could not
    qsizetype lineCount = 0;
    qsizetype stored = 0;
    std::vector<SkippedBlock> skipped;
};

// Reads the REF file into a table of the catalogue. `target` is the file's path, "||" and
// the table name ("abrir" or "preimp"). The table is emptied first and the whole file goes in
// as one transaction. For "abrir" the progress bar counts the file's lines and the status
// text shows them as "<n> líneas". Blocks that cannot be stored are passed over and listed
// in the result.
LoadResult cargarref(Catalogue& catalogue, const QString& target,
                     ProgressStatus* progress = nullptr);

// The bytes of a REF file holding these rows, in this order.
QByteArray refFileBytes(const std::vector<ObjectRecord>& rows, ProgressStatus* progress = nullptr);

// Rewrites REF text as the simulator reads it: line 1 forced to the header, every line
// ended by CR LF, the byte-order mark and UTF-16 LE code units.
QByteArray convertirref(QStringView text);

struct SaveResult {
    bool ok = false;
    QString error; // why the destination could not be written
    qsizetype rows = 0;
};

// Writes table `abrir` to `destination` in name order. The destination is replaced in one
// step: it is either left as it was or holds the whole new file. The catalogue is not
// changed. Messages are the caller's business.
SaveResult guardarref(Catalogue& catalogue, const QString& destination,
                      ProgressStatus* progress = nullptr);

} // namespace kestrin
