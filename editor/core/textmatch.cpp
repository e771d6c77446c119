/*
 * Implements case-blind comparison and LIKE matching for catalogue text. compareGeneral
 * lower-cases both strings and compares their UTF-16 code units; the UTF-8 variant takes an ASCII
 * fast path and switches to compareGeneral at the first non-ASCII byte. LikePattern turns a
 * pattern once into tokens whose case is already folded. matchesFolded runs those tokens through
 * an accessor, so the decoded path and matchesUtf8's in-place ASCII path share one matcher.
 */
#include "core/textmatch.h"

#include <QStringConverter>
#include <algorithm>

namespace kestrin {

namespace {

char32_t foldCase(char32_t c) {
    return QChar::toLower(c);
}

// Joins each valid surrogate pair into one code point, so that "?" takes a whole character; a lone
// surrogate passes through as itself.
std::vector<char32_t> codePoints(QStringView s) {
    std::vector<char32_t> out;
    out.reserve(size_t(s.size()));
    for (qsizetype i = 0; i < s.size(); ++i) {
        char32_t c = s[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < s.size() && s[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), s[++i].unicode());
        out.push_back(c);
    }
    return out;
}

} // namespace

int compareGeneral(QStringView a, QStringView b) {
    const QString la = a.toString().toLower();
    const QString lb = b.toString().toLower();
    const auto* pa = la.utf16();
    const auto* pb = lb.utf16();
    const auto [ia, ib] = std::mismatch(pa, pa + la.size(), pb, pb + lb.size());
    // Both strings still have units left where they differ, so that unit decides. Otherwise one
    // string is a prefix of the other and the shorter sorts first, as "ab" before "abc".
    if (ia != pa + la.size() && ib != pb + lb.size()) return *ia < *ib ? -1 : 1;
    return la.size() == lb.size() ? 0 : (la.size() < lb.size() ? -1 : 1);
}

int compareGeneralUtf8(const char* a, int na, const char* b, int nb) {
    // Fast path for ASCII, where the lower-case forms compare as the bytes do.
    const int n = std::min(na, nb);
    for (int i = 0; i < n; ++i) {
        unsigned char ca = static_cast<unsigned char>(a[i]);
        unsigned char cb = static_cast<unsigned char>(b[i]);
        // A high bit on either side means non-ASCII text. Both whole texts are then decoded and
        // compared the general way, which keeps the result equal to compareGeneral's.
        if ((ca | cb) & 0x80)
            return compareGeneral(QString::fromUtf8(a, na), QString::fromUtf8(b, nb));
        // ASCII-only lower-casing: 'A' (65) becomes 'a' (97).
        if (ca >= 'A' && ca <= 'Z') ca += 32;
        if (cb >= 'A' && cb <= 'Z') cb += 32;
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return na == nb ? 0 : (na < nb ? -1 : 1);
}

LikePattern::LikePattern(QStringView pattern) {
    const std::vector<char32_t> p = codePoints(pattern);
    for (size_t i = 0; i < p.size(); ++i) {
        const char32_t c = p[i];
        if (c == U'*') {
            // A run of stars becomes one Any token, since "**" matches what "*" matches; this also
            // keeps matchesFolded to one backtracking point per run.
            if (tokens_.empty() || tokens_.back().kind != Token::Any)
                tokens_.push_back({Token::Any});
        } else if (c == U'?') {
            tokens_.push_back({Token::One});
        } else if (c == U'#') {
            tokens_.push_back({Token::Digit});
        } else if (c == U'[') {
            const auto close = std::find(p.begin() + long(i) + 1, p.end(), U']');
            if (close == p.end()) {
                tokens_.push_back({Token::Literal, foldCase(c)});
                continue;
            }
            Token set{Token::Set};
            size_t j = i + 1;
            const size_t end = size_t(close - p.begin());
            if (j < end && p[j] == U'!') {
                set.negated = true;
                ++j;
            }
            for (; j < end; ++j) {
                // A '-' makes a range only when it has a character on each side inside the
                // brackets: in "[a-]" and in "[-a]" it is listed as itself.
                if (j + 2 < end && p[j + 1] == U'-') {
                    set.ranges.push_back({foldCase(p[j]), foldCase(p[j + 2])});
                    j += 2;
                } else {
                    set.ranges.push_back({foldCase(p[j]), foldCase(p[j])});
                }
            }
            // An empty "[]" adds no token, so it consumes no text. "[!]" keeps a negated empty
            // set, which accepts any one character.
            if (!set.ranges.empty() || set.negated) tokens_.push_back(std::move(set));
            i = end; // "[]" matches the empty string
        } else {
            tokens_.push_back({Token::Literal, foldCase(c)});
        }
    }
}

bool LikePattern::matchesOne(const Token& t, char32_t c) const {
    switch (t.kind) {
    case Token::One:
        return true;
    case Token::Digit:
        return c >= U'0' && c <= U'9';
    case Token::Literal:
        return t.ch == c;
    case Token::Set: {
        const bool in = std::any_of(t.ranges.begin(), t.ranges.end(),
                                    [c](const Range& r) { return c >= r.low && c <= r.high; });
        // Negation flips membership: "[!a-c]" accepts 'd' and rejects 'b'.
        return in != t.negated;
    }
    case Token::Any:
        break;
    }
    return false;
}

// Greedy match with one backtracking point per "*": linear in practice, never exponential.
// `at(i)` gives the text's i-th code point, letter case folded.
template <typename At> bool LikePattern::matchesFolded(size_t length, const At& at) const {
    // When a match fails after a star, the star takes one more character and matching resumes
    // after it. "*b" on "abb": 'a' fails, so the star takes "a"; 'b' matches, but text remains
    // with the tokens used up, so the star takes "ab" and the last 'b' matches.
    size_t si = 0, ti = 0;
    size_t starToken = SIZE_MAX, starText = 0;
    while (si < length) {
        if (ti < tokens_.size() && tokens_[ti].kind == Token::Any) {
            starToken = ti++;
            starText = si;
        } else if (ti < tokens_.size() && matchesOne(tokens_[ti], at(si))) {
            ++ti;
            ++si;
        } else if (starToken != SIZE_MAX) {
            ti = starToken + 1;
            si = ++starText;
        } else {
            return false;
        }
    }
    // Trailing stars match the empty rest of the text.
    while (ti < tokens_.size() && tokens_[ti].kind == Token::Any)
        ++ti;
    return ti == tokens_.size();
}

bool LikePattern::matches(QStringView text) const {
    std::vector<char32_t> s = codePoints(text);
    for (char32_t& c : s)
        c = foldCase(c);
    return matchesFolded(s.size(), [&s](size_t i) { return s[i]; });
}

bool LikePattern::matchesUtf8(const char* text, int bytes) const {
    // Names are nearly always ASCII: those are matched in place, byte by byte, without
    // decoding; anything else takes the general way.
    const auto* t = reinterpret_cast<const unsigned char*>(text);
    for (int i = 0; i < bytes; ++i)
        if (t[i] & 0x80) return matches(QString::fromUtf8(text, bytes));
    // For these bytes, ASCII folding gives what foldCase gives, so both paths agree.
    return matchesFolded(size_t(bytes), [t](size_t i) {
        const unsigned char c = t[i];
        return char32_t(c >= 'A' && c <= 'Z' ? c + 32 : c);
    });
}

} // namespace kestrin
