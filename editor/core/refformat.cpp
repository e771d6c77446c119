/*
 * Converts REF bytes to text and back, splits text into lines, turns the lines of one object block
 * into a record, and turns a record back into block text. Reading runs decode, then LineSplitter,
 * then the header's BlockCollector, then analizarbloqueView, which matches lower-cased lines
 * against the type and keyword tables. Writing runs escribirbloque and then encodeWindows1252. The
 * views that come from the splitter, from trimBlanks and from analizarbloqueView all point into
 * the caller's text, so that text must outlive them.
 */
#include "core/refformat.h"

#include <QVarLengthArray>
#include <algorithm>
#include <array>

namespace kestrin::ref {

namespace {

// Windows-1252 bytes 0x80..0x9F. The five bytes the code page leaves undefined map to the
// C1 control of the same number, as the system's own conversion does.
constexpr std::array<char16_t, 32> cp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The lower-case form of a line, made once and then searched for several words. Nearly
// every line is ASCII and is lowered in a buffer on the stack; anything else takes the full
// Unicode mapping, where a lower-case form may differ in length.
class Lowered {
public:
    // A to Z are lowered into the buffer while the loop checks whether every unit is below 0x80.
    // Only then is the buffer used; otherwise the whole line is lowered again with toLower, and
    // the buffer's contents are ignored.
    explicit Lowered(QStringView s) {
        bool ascii = true;
        buffer_.resize(s.size());
        for (qsizetype i = 0; i < s.size(); ++i) {
            const char16_t c = s[i].unicode();
            ascii = ascii && c < 0x80;
            buffer_[i] = (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
        }
        if (ascii) {
            view_ = QStringView(buffer_.data(), buffer_.size());
        } else {
            unicode_ = s.toString().toLower();
            view_ = unicode_;
        }
    }
    // `word` is lower-case ASCII.
    bool contains(QStringView word) const { return view_.contains(word); }

private:
    QVarLengthArray<char16_t, 256> buffer_;
    QString unicode_;
    QStringView view_;
};

struct TypeWord {
    QStringView word;
    QStringView stored;
};
// The first word found anywhere in the block's first line wins, so table order decides when a line
// holds two. For example, "  PICKUP (" lowers to "  pickup (" and stores "Pickup". A first line
// naming none of these words leaves tipo empty.
constexpr std::array<TypeWord, 9> typeTable = {{{u"static", u"Static"},
                                                {u"siding", u"Siding"},
                                                {u"transfer", u"Transfer"},
                                                {u"platform", u"Platform"},
                                                {u"pickup", u"Pickup"},
                                                {u"levelcr", u"LevelCr"},
                                                {u"hazard", u"Hazard"},
                                                {u"dyntrack", u"Dyntrack"},
                                                {u"carspawner", u"Carspawner"}}};

enum class Value { Unquoted, Quoted, Flag };
// column is the index in ObjectRecord's column order. Value decides how the line is read: the
// parenthesised value is taken as it is, or taken with one pair of quotes removed, or the column
// is simply set to "1".
struct Keyword {
    QStringView word;
    int column;
    Value value;
};
// Order matters: "collideobject" and "description" come before "anim".
constexpr std::array<Keyword, 11> keywordTable = {{{u"filename", 1, Value::Quoted},
                                                   {u"class", 2, Value::Quoted},
                                                   {u"description", 3, Value::Quoted},
                                                   {u"shadow", 4, Value::Unquoted},
                                                   {u"align", 5, Value::Unquoted},
                                                   {u"collideobject", 7, Value::Flag},
                                                   {u"anim", 6, Value::Flag},
                                                   {u"nodirlight", 8, Value::Flag},
                                                   {u"storematrix", 9, Value::Flag},
                                                   {u"tunnelentrance", 10, Value::Flag},
                                                   {u"pickuptype", 11, Value::Unquoted}}};

// An empty view stays empty, so the unwrapping in extractValue never slices out of range.
QStringView dropLast(QStringView s) {
    return s.isEmpty() ? s : s.chopped(1);
}
QStringView dropFirst(QStringView s) {
    return s.isEmpty() ? s : s.sliced(1);
}

// The value between the parentheses of a field line; empty when the line has no "(".
std::optional<QStringView> extractValue(QStringView line, bool unquote) {
    QStringView t = trimBlanks(line);
    const qsizetype open = t.indexOf(u'(');
    if (open < 0) return std::nullopt;
    // Worked example: for `  Class ( "Roof" ) ` the text from "(" is `( "Roof" )`. Dropping the
    // last character and then the first, trimming blanks at each step, gives `"Roof"`. The
    // unquoting step then gives `Roof`. The last character dropped is whatever ends the trimmed
    // line.
    QStringView v = trimBlanks(t.sliced(open));
    v = trimBlanks(dropLast(v));
    v = trimBlanks(dropFirst(v));
    // Only a value that begins with a quote loses its first and last characters a second time.
    // Quotes inside an unquoted value stay.
    if (unquote && v.startsWith(u'"')) {
        v = trimBlanks(dropLast(v));
        v = trimBlanks(dropFirst(v));
    }
    return v;
}

// Unused pieces are empty views and add nothing, so one helper writes lines of one to four parts,
// each ended by CR LF.
void appendLine(QString& out, QStringView a, QStringView b = {}, QStringView c = {},
                QStringView d = {}) {
    out += a;
    out += b;
    out += c;
    out += d;
    out += u"\r\n";
}

} // namespace

QString decode(QByteArrayView bytes) {
    // Each pair of bytes after the mark is built low byte first, so the result is the same on any
    // machine byte order. An odd trailing byte is left out by the integer division.
    if (bytes.size() >= 2 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xFE) {
        const qsizetype units = (bytes.size() - 2) / 2;
        QString text(units, Qt::Uninitialized);
        char16_t* out = reinterpret_cast<char16_t*>(text.data());
        const auto* in = reinterpret_cast<const uchar*>(bytes.data()) + 2;
        for (qsizetype i = 0; i < units; ++i)
            out[i] = char16_t(in[2 * i] | (in[2 * i + 1] << 8));
        return text;
    }
    // One byte is one character here. Bytes below 0x80 and from 0xA0 up keep their own code point;
    // only 0x80 to 0x9F go through the table.
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar b = uchar(bytes[i]);
        out[i] = (b >= 0x80 && b < 0xA0) ? cp1252High[b - 0x80] : char16_t(b);
    }
    return text;
}

// A character below 0x80 or from 0xA0 to 0xFF is its own byte. Any other character is looked up in
// the table and becomes 0x80 plus its index. One character missing from the table, such as half of
// a surrogate pair, empties the whole result.
std::optional<QByteArray> encodeWindows1252(QStringView text) {
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            bytes[i] = char(c);
            continue;
        }
        const auto high = std::find(cp1252High.begin(), cp1252High.end(), c);
        if (high == cp1252High.end()) return std::nullopt;
        bytes[i] = char(0x80 + (high - cp1252High.begin()));
    }
    return bytes;
}

// Only CR is searched for; an LF right after it is consumed with it. Traced: "a\r\nb\rc" gives
// "a", "b" and "c", and "a\r\n" gives just "a", because pos_ then equals the size and the next
// call returns false. "\r\r" gives two empty lines.
bool LineSplitter::next(QStringView& line) {
    const qsizetype n = text_.size();
    if (pos_ >= n) return false;
    const char16_t* d = text_.utf16();
    qsizetype end = pos_;
    while (end < n && d[end] != u'\r')
        ++end;
    line = text_.sliced(pos_, end - pos_);
    if (end >= n) {
        pos_ = n;
        return true; // last line without a line end: not empty, since pos_ < n
    }
    pos_ = end + 1;
    if (pos_ < n && d[pos_] == u'\n') ++pos_;
    return true;
}

// Runs the same splitter as the reader, so the count matches exactly the lines that loading walks.
qsizetype countLines(QStringView text) {
    LineSplitter lines(text);
    qsizetype count = 0;
    QStringView line;
    while (lines.next(line))
        ++count;
    return count;
}

QStringView trimBlanks(QStringView s) {
    qsizetype b = 0, e = s.size();
    while (b < e && s[b] == u' ')
        ++b;
    while (e > b && s[e - 1] == u' ')
        --e;
    return s.sliced(b, e - b);
}

bool isSkipLine(QStringView line) {
    return Lowered(line).contains(u"skip");
}

// Only a truly empty line is ignored outright. A line of blanks only is not empty, and once
// trimmed it does not start with ")", so it is collected. ") skip" closes the block, and its rest
// "skip" is then fed again and ignored.
LineRule lineRule(QStringView line) {
    if (line.isEmpty()) return {LineRule::ignored, {}};
    const QStringView trimmed = trimBlanks(line);
    if (trimmed.startsWith(u')')) return {LineRule::closes, trimBlanks(trimmed.sliced(1))};
    if (isSkipLine(line)) return {LineRule::ignored, {}};
    return {LineRule::collected, {}};
}

// The defaults go in first: "0" for the five flags and a blank for surtidor. So an empty block
// yields those values with every other column empty.
std::optional<ObjectView> analizarbloqueView(std::span<const QStringView> lines,
                                             BlockProblem* problem) {
    ObjectView r;
    auto& v = r.columns;
    for (int c = 6; c <= 10; ++c)
        v[size_t(c)] = u"0";
    v[11] = u" ";
    if (lines.empty()) return r;

    const Lowered typeLine(lines[0]);
    for (const TypeWord& t : typeTable) {
        if (typeLine.contains(t.word)) {
            v[0] = t.stored;
            break;
        }
    }

    // Each later line is matched only in its part before the first "(", against the keywords in
    // table order. The first keyword found decides the line. For "\tShadow ( Dynamic )" the head
    // "\tshadow " matches "shadow", and the unquoted value "Dynamic" goes to column 4. A line
    // naming no keyword is passed over.
    for (QStringView line : lines.subspan(1)) {
        const qsizetype open = line.indexOf(u'(');
        const Lowered head(open < 0 ? line : line.first(open));
        for (const Keyword& k : keywordTable) {
            if (!head.contains(k.word)) continue;
            if (k.value == Value::Flag) {
                v[size_t(k.column)] = u"1";
            } else {
                const auto value = extractValue(line, k.value == Value::Quoted);
                // Only a keyword that carries a value needs a "("; a flag line without one still
                // sets its flag. The whole block is given up, with the full line quoted in the
                // reason.
                if (!value) {
                    if (problem)
                        problem->reason = QStringLiteral("línea sin \"(\": ") + line.toString();
                    return std::nullopt;
                }
                v[size_t(k.column)] = *value;
            }
            break;
        }
    }
    return r;
}

// The views are copied into owned strings here, so the record can outlive the lines it was read
// from.
std::optional<ObjectRecord> analizarbloque(std::span<const QStringView> lines,
                                           BlockProblem* problem) {
    const auto view = analizarbloqueView(lines, problem);
    if (!view) return std::nullopt;
    return view->toRecord();
}

// Writes only what the reader can take back. Value lines appear only for non-empty values, flag
// lines only for exactly "1", and PickupType only when surtidor is longer than three characters,
// which leaves out the default blank. Example: tipo "Static" and archivo "house.s" with defaults
// give "Static (", a tab line "FileName ( house.s )", ")" and an empty line.
void escribirbloque(QString& out, const ObjectRecord& r) {
    constexpr QStringView tab = u"\t";
    appendLine(out, r.tipo, u" (");
    if (!r.archivo.isEmpty()) appendLine(out, tab, u"FileName ( ", r.archivo, u" )");
    if (!r.clase.isEmpty()) appendLine(out, tab, u"Class ( \"", r.clase, u"\" )");
    if (!r.descripcion.isEmpty()) appendLine(out, tab, u"Description ( \"", r.descripcion, u"\" )");
    if (!r.sombra.isEmpty()) appendLine(out, tab, u"Shadow ( ", r.sombra, u" )");
    if (!r.alineacion.isEmpty()) appendLine(out, tab, u"Align ( ", r.alineacion, u" )");
    if (r.animacion == u"1") appendLine(out, tab, u"Anim( )");
    if (r.ocolisionable == u"1") appendLine(out, tab, u"CollideObject( )");
    if (r.nodirlight == u"1") appendLine(out, tab, u"NoDirLight( )");
    if (r.storematrix == u"1") appendLine(out, tab, u"StoreMatrix( )");
    if (r.tunnelentrance == u"1") appendLine(out, tab, u"TunnelEntrance( )");
    if (r.surtidor.size() > 3) appendLine(out, tab, u"PickupType ( ", r.surtidor, u" )");
    appendLine(out, u")");
    appendLine(out, u"");
}

} // namespace kestrin::ref
