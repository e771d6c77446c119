#pragma once

// How the catalogue compares text: names compare without regard to letter case, and LIKE
// patterns use the wildcards of the original catalogue engine.

#include <QString>
#include <QStringView>
#include <vector>

namespace kestrin {

// The `general` collation: negative, zero or positive as a sorts before, equal to or after
// b, comparing their lower-case forms code unit by code unit.
int compareGeneral(QStringView a, QStringView b);

// Same as compareGeneral, on UTF-8 text as the database hands it over.
int compareGeneralUtf8(const char* a, int na, const char* b, int nb);

// A LIKE pattern: "*" any run of characters, "?" one character, "#" one digit, "[abc]" one
// of the listed characters, "[!abc]" one not listed, "[a-z]" a range. Letters match without
// regard to case. A "[" without its "]" is an ordinary character.
class LikePattern {
public:
    explicit LikePattern(QStringView pattern);
    bool matches(QStringView text) const;
    // The same on UTF-8 text as the database hands it over.
    bool matchesUtf8(const char* text, int bytes) const;

private:
    struct Range {
        char32_t low, high;
    };
    struct Token {
        enum Kind { Any, One, Digit, Literal, Set };
        Token(Kind k, char32_t c = 0) : kind(k), ch(c) {}
        Kind kind;
        char32_t ch = 0;
        bool negated = false;
        std::vector<Range> ranges;
    };
    bool matchesOne(const Token& t, char32_t c) const;
    template <typename At> bool matchesFolded(size_t length, const At& at) const;
    std::vector<Token> tokens_;
};

} // namespace kestrin
