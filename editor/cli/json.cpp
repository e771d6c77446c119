#include "cli/json.h"

namespace kestrin::cli {

namespace {

void appendEscape(std::string& out, unsigned unit) {
    static const char hex[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += hex[(unit >> shift) & 0xF];
}

// Picks 1 to 4 bytes by the code point's range; for example U+00E9 becomes 0xC3 0xA9. Surrogate
// halves on their own never reach here, because the callers escape them.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

} // namespace

void appendJsonString(std::string& out, QStringView text) {
    out += '"';
    const char16_t* d = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = d[i];
        switch (u) {
        case u'"':
            out += "\\\"";
            continue;
        case u'\\':
            out += "\\\\";
            continue;
        case u'\n':
            out += "\\n";
            continue;
        case u'\r':
            out += "\\r";
            continue;
        case u'\t':
            out += "\\t";
            continue;
        default:
            break;
        }
        if (u < 0x20) {
            appendEscape(out, u);
        } else if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(d[i + 1])) {
            appendUtf8(out, QChar::surrogateToUcs4(u, d[i + 1]));
            ++i;
        } else if (QChar::isSurrogate(u)) {
            appendEscape(out, u);
        } else {
            appendUtf8(out, u);
        }
    }
    out += '"';
}

void appendJsonString(std::string& out, std::string_view utf8) {
    out += '"';
    const size_t n = utf8.size();
    size_t plain = 0; // start of the run of bytes copied as they are
    for (size_t i = 0; i < n; ++i) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        const char* escape = nullptr;
        switch (b) {
        case '"':
            escape = "\\\"";
            break;
        case '\\':
            escape = "\\\\";
            break;
        case '\n':
            escape = "\\n";
            break;
        case '\r':
            escape = "\\r";
            break;
        case '\t':
            escape = "\\t";
            break;
        default:
            break;
        }
        const bool control = b < 0x20 && !escape;
        // ED followed by A0..BF is the three-byte form of U+D800..U+DFFF. The check needs both
        // following bytes to exist, so a truncated form at the end is copied as it is.
        const bool surrogate =
            b == 0xED && i + 2 < n && (static_cast<unsigned char>(utf8[i + 1]) & 0xE0) == 0xA0;
        // Bytes that need no escape stay in the pending run, which is copied in one append when
        // the next escape or the end comes.
        if (!escape && !control && !surrogate) continue;
        out.append(utf8.data() + plain, i - plain);
        if (escape) {
            out += escape;
        } else if (control) {
            appendEscape(out, b);
        } else {
            // Rebuilds the surrogate from its two low bytes; for example ED A0 80 gives 0xD000 |
            // (0x20 << 6) | 0 = 0xD800.
            appendEscape(out, 0xD000u | ((static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu) << 6) |
                                  (static_cast<unsigned char>(utf8[i + 2]) & 0x3Fu));
            i += 2;
        }
        // The plain run restarts after the bytes just escaped.
        plain = i + 1;
    }
    out.append(utf8.data() + plain, n - plain);
    out += '"';
}

} // namespace kestrin::cli
