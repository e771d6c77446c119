/*
 * Unit tests for the REF format pieces, checked one step at a time. decode turns bytes into text,
 * LineSplitter and countLines cut the text into lines, and lineRule classifies each line.
 * BlockCollector groups lines into closed blocks, analizarbloque turns one block into an
 * ObjectRecord, and escribirbloque writes a record back as text.
 */
#include "core/refformat.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace kestrin;
using namespace kestrin::ref;

namespace {

// The views point into the caller's QStringList, which outlives them for the whole call to
// analizarbloque.
std::optional<ObjectRecord> parse(const QStringList& lines) {
    std::vector<QStringView> views(lines.begin(), lines.end());
    return analizarbloque(views);
}

// next fills line with the following line and returns false once the text is used up; each view is
// copied to a QString before the next call.
QStringList split(const QString& text) {
    QStringList out;
    LineSplitter s(text);
    QStringView line;
    while (s.next(line))
        out << line.toString();
    return out;
}

} // namespace

// Nine bytes: the FF FE mark, three little-endian UTF-16 units, then one odd byte that cannot form
// a unit and is dropped.
TEST(RefDecode, Utf16AfterByteOrderMark) {
    const QByteArray bytes("\xFF\xFE"
                           "A\0\xE9\0\xAC\x20"
                           "\x42",
                           9); // odd last byte is dropped
    EXPECT_EQ(decode(bytes), QString::fromUtf16(u"A\u00E9\u20AC"));
}

// Every one of the 256 bytes decodes to exactly one character, so the result length equals the
// byte count.
TEST(RefDecode, Windows1252EveryByte) {
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = decode(all);
    ASSERT_EQ(text.size(), 256);
    // Latin-1 range maps to itself; the 0x80 block follows the code page.
    for (int b : {0, 0x41, 0x7F, 0xA0, 0xE9, 0xFF})
        EXPECT_EQ(text[b].unicode(), b) << b;
    // Sample points from the 0x80–0x9F block. Bytes 81, 8D and 9D have no Windows-1252 character
    // and map to the same code point.
    const std::pair<int, char16_t> high[] = {{0x80, 0x20AC}, {0x81, 0x0081}, {0x8A, 0x0160},
                                             {0x8D, 0x008D}, {0x93, 0x201C}, {0x99, 0x2122},
                                             {0x9D, 0x009D}, {0x9F, 0x0178}};
    for (auto [b, u] : high)
        EXPECT_EQ(text[b].unicode(), u) << b;
    // A leading FE FF (big-endian mark) is not UTF-16 here.
    EXPECT_EQ(decode(QByteArray("\xFE\xFF", 2)), QString::fromUtf16(u"\u00FE\u00FF"));
}

// "c\nd" stays one line because a lone LF is not a line end. A final CR LF adds no empty line, and
// an empty string gives no lines.
TEST(RefLines, EndsAtCrLfOrLoneCrButNotLoneLf) {
    EXPECT_EQ(split(QStringLiteral("a\r\nb\rc\nd\r\n\r\ne")),
              (QStringList{"a", "b", "c\nd", "", "e"}));
    EXPECT_EQ(split(QStringLiteral("a\r\n")), QStringList{"a"});
    EXPECT_EQ(split(QString()), QStringList{});
    // "x", "" and "": the trailing lone CR ends a third, empty line.
    EXPECT_EQ(countLines(QStringLiteral("x\r\n\r\n\r")), 3);
}

// A line closes a block when its first character other than spaces is ")"; rest is the remainder
// trimmed of spaces. A TAB counts as text, so "\t)" is collected. Lines holding Skip in any case
// are ignored unless they close a block, even when Skip is part of a file name as in SKIPPY.s.
TEST(RefLines, LineRules) {
    using K = LineRule::Kind;
    const struct {
        const char16_t* line;
        K kind;
        const char16_t* rest;
    } cases[] = {
        {u")", K::closes, u""},
        {u"   )  ", K::closes, u""},
        {u")Static (", K::closes, u"Static ("},
        {u"  )  Static (  ", K::closes, u"Static ("},
        {u") )", K::closes, u")"},
        {u")Skip ( comment )", K::closes, u"Skip ( comment )"}, // the block still closes
        {u"\t)", K::collected, u""},                            // a TAB is not a blank
        {u"\t)Static (", K::collected, u""},
        {u"", K::ignored, u""},
        {u"   ", K::collected, u""},
        {u"Skip ( **comment** )", K::ignored, u""},
        {u"\tFileName ( SKIPPY.s )", K::ignored, u""},
        {u"Ski p", K::collected, u""},
    };
    for (const auto& c : cases) {
        const LineRule rule = lineRule(c.line);
        EXPECT_EQ(rule.kind, c.kind) << QString::fromUtf16(c.line).toStdString();
        EXPECT_EQ(rule.rest, QStringView(c.rest)) << QString::fromUtf16(c.line).toStdString();
    }
}

// Each closing line ends the open block and reports its lines with the 1-based number of its first
// line. An empty ")" with no open block reports nothing, and the block left open at the end is
// never reported.
TEST(RefLines, CollectorSplitsBlocksAtEveryClosingParenthesis) {
    const QStringList file = {"Static (",
                              "\tFileName ( a.s )",
                              ")Static (",
                              "\tFileName ( b.s )",
                              ")",
                              ")",
                              "",
                              "  ) PickUp (",
                              "\tFileName ( c.s )",
                              ") )",
                              "Static (",
                              "\tFileName ( never-closed.s )"};
    BlockCollector collector;
    std::vector<std::pair<qsizetype, QStringList>> closed;
    for (qsizetype i = 0; i < file.size(); ++i)
        collector.feed(file[i], i + 1, [&](std::span<const QStringView> lines, qsizetype start) {
            QStringList texts;
            for (QStringView l : lines)
                texts << l.toString();
            closed.emplace_back(start, texts);
        });
    const std::vector<std::pair<qsizetype, QStringList>> expected = {
        {1, {"Static (", "\tFileName ( a.s )"}},
        {3, {"Static (", "\tFileName ( b.s )"}}, // the block starts on the line that closed one
        {8, {"PickUp (", "\tFileName ( c.s )"}}, // the empty ")"s store nothing
    };
    EXPECT_EQ(closed, expected);
}

// The stored type takes a spelling set by the parser, not the file's case: "CarSpawner" gives
// "Carspawner" and "levelcr" gives "LevelCr". Gantry yields an empty type.
TEST(RefBlock, TypeFromFirstLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"Static (", "Static"},       {"CarSpawner (", "Carspawner"}, {"PickUp (", "Pickup"},
        {"  levelcr (", "LevelCr"},   {"Dyntrack (", "Dyntrack"},     {"Gantry (", ""},
        {"staticsiding (", "Static"}, // first word of the table that the line holds
    };
    for (auto [line, tipo] : cases)
        EXPECT_EQ(parse({QString::fromUtf8(line)})->tipo, QString::fromUtf8(tipo)) << line;
}

// One block with every recognised keyword plus an unknown one, which is passed over without
// failing the block.
TEST(RefBlock, FieldsDefaultsAndValueExtraction) {
    const auto r = parse({"Static (", "\tFileName ( x.s )", "\tClass ( \"Casas\" )",
                          "  Description ( \"Casa (grande)\" )", "\tShadow ( \"Dynamic\" )",
                          "\tAlign ( None )", "\tCollideObject( )", "\tPickupType ( _FUEL_WATER_ )",
                          "\tUnknownKeyword ( 3 )"});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->tipo, "Static");
    EXPECT_EQ(r->archivo, "x.s");
    EXPECT_EQ(r->clase, "Casas");
    EXPECT_EQ(r->descripcion, "Casa (grande)");
    // Only FileName, Class and Description lose their quotes, so Shadow keeps them as written.
    EXPECT_EQ(r->sombra, "\"Dynamic\""); // quotes are kept outside the three text fields
    EXPECT_EQ(r->alineacion, "None");
    EXPECT_EQ(r->ocolisionable, "1");
    EXPECT_EQ(r->animacion, "0"); // CollideObject is tested before Anim
    EXPECT_EQ(r->surtidor, "_FUEL_WATER_");

    const auto empty = parse({"Static ("});
    ASSERT_TRUE(empty);
    // A block of only a first line still parses; all fields take their defaults, and the pickup
    // field's default is a single space.
    EXPECT_EQ(*empty, (ObjectRecord{.tipo = "Static"}));
    EXPECT_EQ(empty->surtidor, " ");
}

// A later line for the same keyword overwrites the earlier value, so b.s wins. Class ends up empty
// because the joined "ClassAnim( )" line comes after it.
TEST(RefBlock, LastLineWinsAndTrimsOnlyBlanks) {
    const auto r = parse({"Static (", "FileName ( a.s )", "FileName ( b.s )",
                          "Class (   \"  Big Houses \"  )", "Description (\tx\t)",
                          "Class"
                          "Anim( )"});
    // "ClassAnim( )" names Class first: its value is empty.
    ASSERT_TRUE(r);
    EXPECT_EQ(r->archivo, "b.s");
    EXPECT_EQ(r->clase, "");
    // Only spaces are trimmed around a value, so the TABs inside the parentheses are kept.
    EXPECT_EQ(r->descripcion, "\tx\t");
    const auto q = parse({"Static (", "Class (   \"  Big Houses \"  )", "Description ( )"});
    EXPECT_EQ(q->clase, "Big Houses");
    EXPECT_EQ(q->descripcion, "");
}

// The description's text holds filename, class and anim, yet none of them sets a field, because
// keywords are matched only before the first "(".
TEST(RefBlock, KeywordsCountOnlyBeforeTheParenthesis) {
    const auto r =
        parse({"Static (", "FileName ( x.s )", "Description ( \"filename class anim\" )"});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->archivo, "x.s");
    EXPECT_EQ(r->descripcion, "filename class anim");
    EXPECT_EQ(r->animacion, "0");
}

// A keyword line with no "(" makes analizarbloque return no record and fill problem.reason; the
// loader uses this to report the block as skipped.
TEST(RefBlock, KeywordLineWithoutParenthesisMakesTheBlockUnobtainable) {
    BlockProblem problem;
    const QStringList lines{"Static (", "FileName x.s"};
    std::vector<QStringView> views(lines.begin(), lines.end());
    EXPECT_FALSE(analizarbloque(views, &problem));
    EXPECT_FALSE(problem.reason.isEmpty());
    // A line that names no keyword is simply ignored, parenthesis or not.
    EXPECT_TRUE(parse({"Static (", "whatever"}));
}

// Field lines follow a fixed order: FileName, Class, Description, Shadow, Align, Anim,
// CollideObject, NoDirLight, StoreMatrix, TunnelEntrance, PickupType. Class and Description are
// quoted, and empty fields write no line.
TEST(RefWriter, BlockLinesExactly) {
    ObjectRecord r{.tipo = "Static", .archivo = "x.s", .clase = "Casas", .sombra = "Dynamic"};
    r.ocolisionable = "1";
    r.animacion = "1";
    r.nodirlight = "2"; // only "1" writes a flag line
    QString out;
    escribirbloque(out, r);
    EXPECT_EQ(out, "Static (\r\n\tFileName ( x.s )\r\n\tClass ( \"Casas\" )\r\n"
                   "\tShadow ( Dynamic )\r\n\tAnim( )\r\n\tCollideObject( )\r\n)\r\n\r\n");

    // An empty type still writes " (" as the opening line, and animacion "0" writes no Anim line.
    ObjectRecord all{.tipo = "",
                     .archivo = "a b.s",
                     .clase = "C",
                     .descripcion = "D 'x'",
                     .sombra = "Rect",
                     .alineacion = "Center",
                     .animacion = "0",
                     .ocolisionable = "0",
                     .nodirlight = "1",
                     .storematrix = "1",
                     .tunnelentrance = "1",
                     .surtidor = "_FUEL_DIESEL_"};
    out.clear();
    escribirbloque(out, all);
    EXPECT_EQ(out,
              " (\r\n\tFileName ( a b.s )\r\n\tClass ( \"C\" )\r\n\tDescription ( \"D 'x'\" )\r\n"
              "\tShadow ( Rect )\r\n\tAlign ( Center )\r\n\tNoDirLight( )\r\n"
              "\tStoreMatrix( )\r\n\tTunnelEntrance( )\r\n\tPickupType ( _FUEL_DIESEL_ )\r\n"
              ")\r\n\r\n");

    // An empty, blank or unrecognised pickup value writes no PickupType line, while _FUEL_DIESEL_
    // above does.
    for (const char* pickup : {"", " ", "abc"}) {
        out.clear();
        escribirbloque(out, ObjectRecord{.tipo = "Pickup", .surtidor = pickup});
        EXPECT_EQ(out, "Pickup (\r\n)\r\n\r\n") << pickup;
    }
}
