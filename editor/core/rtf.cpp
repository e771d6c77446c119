/*
 * Writes an RTF document as bytes. The runs' colours are gathered once, in order of first use,
 * into the colour table. Each run is then written as a colour switch followed by its escaped text.
 * Escaping turns backslashes and braces into escapes, line ends into paragraph marks and tabs into
 * tab words. Anything outside printable ASCII becomes a Unicode escape with one fallback
 * character.
 */
#include "core/rtf.h"

#include "core/refformat.h"

#include <algorithm>
#include <vector>

namespace kestrin::rtf {

namespace {

void appendNumber(QByteArray& out, int n) {
    out += QByteArray::number(n);
}

// Text as RTF source. Control words end in a blank or in a character that cannot continue
// them, so the text after them is never taken for part of the word.
void appendText(QByteArray& out, QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        switch (c) {
        case u'\\':
        case u'{':
        case u'}':
            out += '\\';
            out += char(c);
            continue;
        case u'\r':
            if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            [[fallthrough]];
        case u'\n':
            out += "\\par\r\n";
            continue;
        case u'\t':
            out += "\\tab ";
            continue;
        default:
            break;
        }
        if (c >= 0x20 && c < 0x7F) {
            out += char(c);
            continue;
        }
        // \uN takes a signed 16-bit number; \uc1 says one fallback character follows.
        out += "\\u";
        appendNumber(out, int(std::int16_t(c)));
        const auto single = ref::encodeWindows1252(text.sliced(i, 1));
        // The fallback is the character's Windows-1252 byte written as \'hh, when it has one at
        // 0x20 or above. Otherwise it is "?", as for control characters and surrogate halves.
        if (single && uchar(single->at(0)) >= 0x20) {
            out += "\\'";
            out += QByteArray::number(uchar(single->at(0)), 16).rightJustified(2, '0');
        } else {
            out += '?';
        }
    }
}

} // namespace

QByteArray document(std::span<const Run> runs, const QString& font, int points) {
    std::vector<Colour> colours;
    for (const Run& run : runs)
        if (std::find(colours.begin(), colours.end(), run.colour) == colours.end())
            colours.push_back(run.colour);

    QByteArray out =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\r\n{\\fonttbl{\\f0\\fswiss\\fcharset0 ";
    appendText(out, font);
    out += ";}}\r\n{\\colortbl ;";
    for (const Colour& c : colours) {
        out += "\\red";
        appendNumber(out, c.red);
        out += "\\green";
        appendNumber(out, c.green);
        out += "\\blue";
        appendNumber(out, c.blue);
        out += ';';
    }
    out += "}\r\n\\pard\\plain\\f0\\fs";
    // \fs counts half-points, so 10 points is written as \fs20.
    appendNumber(out, points * 2);
    for (const Run& run : runs) {
        // Entry 0 of the colour table is the empty entry written before the list, so run colours
        // are numbered from 1.
        const auto index = std::find(colours.begin(), colours.end(), run.colour) - colours.begin();
        out += "\\cf";
        appendNumber(out, int(index + 1));
        out += ' ';
        appendText(out, run.text);
    }
    out += "\r\n}\r\n";
    return out;
}

} // namespace kestrin::rtf
