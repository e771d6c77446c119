#pragma once

// The REF text format: decoding, line splitting, reading one object block and writing one.

#include "core/record.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <optional>
#include <span>
#include <vector>

namespace kestrin::ref {

// Line 1 of every REF file; a reader starts collecting blocks after the first line holding it.
inline constexpr QStringView header = u"SIMISA@@@@@@@@@@JINX0r1t______";

// UTF-16 LE after the FF FE byte-order mark (the mark dropped, an odd last byte ignored);
// anything else is Windows-1252, every one of the 256 byte values mapped.
QString decode(QByteArrayView bytes);

// The Windows-1252 bytes of `text`, the inverse of decode() for single-byte files; nothing
// when some character has no byte in the code page.
std::optional<QByteArray> encodeWindows1252(QStringView text);

// Walks text line by line. A line ends at CR LF or at a lone CR; a lone LF is an ordinary
// character. A last line without a line end counts only when it is not empty.
class LineSplitter {
public:
    explicit LineSplitter(QStringView text) : text_(text) {}
    bool next(QStringView& line);

private:
    QStringView text_;
    qsizetype pos_ = 0;
};

qsizetype countLines(QStringView text);

// Removes leading and trailing blanks (U+0020 only; tabs stay).
QStringView trimBlanks(QStringView s);

// True when the lower-cased line contains "skip": such lines are ignored.
bool isSkipLine(QStringView line);

// What one line after the header does to the block being collected, tested in this order:
// an empty line is ignored; a line that begins with ")" once leading blanks are removed
// closes the block, and whatever follows the ")", blanks trimmed, is a line of its own (so
// ")Static (" ends one block and starts the next); a line holding "skip" is ignored; any
// other line is collected. A TAB before the ")" makes an ordinary line.
struct LineRule {
    enum Kind { ignored, closes, collected } kind;
    QStringView rest; // for `closes`: the text after the ")", trimmed; may be empty
};
LineRule lineRule(QStringView line);

// Gathers the lines after the header into object blocks by the line rules. Every block a
// line closes is handed to `closed(lines, firstLineNumber)`; a ")" with nothing collected
// before it closes nothing. Lines still collected at the end of the file are dropped.
class BlockCollector {
public:
    // `line` is line `number` of the file (from 1); the views must outlive the block.
    template <typename Closed> void feed(QStringView line, qsizetype number, Closed&& closed) {
        for (;;) {
            const LineRule rule = lineRule(line);
            if (rule.kind == LineRule::ignored) return;
            if (rule.kind == LineRule::collected) {
                if (lines_.empty()) start_ = number;
                lines_.push_back(line);
                return;
            }
            if (!lines_.empty()) {
                closed(std::span<const QStringView>(lines_), start_);
                lines_.clear();
            }
            if (rule.rest.isEmpty()) return;
            line = rule.rest;
        }
    }

private:
    std::vector<QStringView> lines_;
    qsizetype start_ = 0;
};

// Why a block could not be turned into a record.
struct BlockProblem {
    QString reason;
};

// Parses the collected lines of one block: the first line gives `tipo`, each later line
// the field of the first keyword it names (the last such line wins), defaults for the rest.
// Keywords are looked for in the part of a line before its first "(", so a quoted value
// that happens to hold a keyword stays where it belongs. A keyword line without "(" makes
// the block unobtainable: the result is empty and `problem` says why.
std::optional<ObjectRecord> analizarbloque(std::span<const QStringView> lines,
                                           BlockProblem* problem = nullptr);

// The same, with the values as views into `lines` (or into constants for the defaults).
std::optional<ObjectView> analizarbloqueView(std::span<const QStringView> lines,
                                             BlockProblem* problem = nullptr);

// Appends one object block as the save writes it: type line, the value and flag lines that
// apply, ")" and an empty line, each ended by CR LF.
void escribirbloque(QString& out, const ObjectRecord& record);

} // namespace kestrin::ref
