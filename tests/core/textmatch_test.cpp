/*
 * Checks the catalogue's case-insensitive ordering, in both its QString and UTF-8 forms, and its
 * pattern matcher with *, ?, #, bracket sets, ranges and negation. A last case makes sure a
 * pattern with many stars still finishes quickly.
 */
#include "core/textmatch.h"

#include <gtest/gtest.h>

using namespace kestrin;

TEST(GeneralCollation, ComparesLowerCaseFormsByCodeUnit) {
    struct Case {
        const char16_t* a;
        const char16_t* b;
        int sign;
    };
    // The pairs show that case is folded before code units are compared, that accented letters
    // fold too (É equals é), and that the empty string sorts first.
    const Case cases[] = {
        {u"abc", u"ABC", 0},         {u"Casa", u"casas", -1}, {u"B", u"a", 1},
        {u"_x", u"ax", -1}, // '_' (0x5F) sorts before 'a' but after 'A' would
        {u"\u00C9", u"\u00E9", 0},   {u"\u00E9", u"f", 1},    {u"", u"a", -1},
        {u"Z\u00D1", u"z\u00F1", 0},
    };
    for (const Case& c : cases) {
        const QString a = QString::fromUtf16(c.a), b = QString::fromUtf16(c.b);
        const int r16 = compareGeneral(a, b);
        // Only the sign is checked: (r > 0) - (r < 0) maps any positive result to 1 and any
        // negative one to -1, so a result of 7 counts as 1.
        EXPECT_EQ((r16 > 0) - (r16 < 0), c.sign) << a.toStdString() << " " << b.toStdString();
        const QByteArray ua = a.toUtf8(), ub = b.toUtf8();
        // The UTF-8 form takes byte lengths rather than character counts, and must give the same
        // sign for every pair after encoding.
        const int r8 = compareGeneralUtf8(ua.data(), int(ua.size()), ub.data(), int(ub.size()));
        EXPECT_EQ((r8 > 0) - (r8 < 0), c.sign) << a.toStdString() << " " << b.toStdString();
    }
}

TEST(LikePattern, WildcardsOfTheCatalogue) {
    struct Case {
        const char16_t* pattern;
        const char16_t* text;
        bool match;
    };
    // # matches one digit, [!...] negates a set, a bracketed * is literal, and SQL's % and _ are
    // plain characters; accented letters match case-insensitively.
    const Case cases[] = {
        {u"*", u"", true},
        {u"*.s", u"casa.S", true},
        {u"*.s", u"casa.sd", false},
        {u"c?sa*", u"CASA1.s", true},
        {u"c?sa", u"csa", false},
        {u"casa#.s", u"casa7.s", true},
        {u"casa#.s", u"casaX.s", false},
        {u"[abc]*", u"Bosque", true},
        {u"[!abc]*", u"Bosque", false},
        {u"[!abc]*", u"dique", true},
        {u"[a-c]x", u"Cx", true},
        {u"[a-c]x", u"dx", false},
        {u"a[*]b", u"a*b", true},
        {u"a[*]b", u"axb", false},
        {u"a[b", u"a[b", true}, // no closing bracket: an ordinary character
        {u"%", u"%", true},     // SQL's own wildcards are ordinary characters
        {u"_", u"x", false},
        {u"*a*b*c", u"xxaxxbxxc", true},
        {u"*a*b*c", u"xxaxxcxxb", false},
        {u"\u00E9*", u"\u00C9glise", true},
    };
    for (const Case& c : cases) {
        const QString p = QString::fromUtf16(c.pattern), t = QString::fromUtf16(c.text);
        EXPECT_EQ(LikePattern(p).matches(t), c.match)
            << p.toStdString() << " ~ " << t.toStdString();
    }
}

TEST(LikePattern, ManyStarsStayFast) {
    // A pattern that would take exponential time with naive backtracking.
    const QString pattern = QStringLiteral("*a").repeated(30) + QStringLiteral("b");
    // Thirty star-a pairs against 200 a's with no b must fail; a backtracking matcher would try
    // exponentially many ways to share the a's among the stars, so a slow matcher shows up here as
    // a hang.
    EXPECT_FALSE(LikePattern(pattern).matches(QString(200, u'a')));
}
