// Shape text compiled into blocks, compared with blocks written out by hand.

#include "errors.h"
#include "shape/block_stream.h"
#include "shape/grammar.h"
#include "shape/numbers.h"
#include "shape/tokens.h"
#include "shape_fixtures.h"

#include <cmath>
#include <gtest/gtest.h>
#include <set>
#include <variant>

namespace {

using namespace fixtures;
using orvix::ErrorCode;
using orvix::Failure;

// The payload of a text shape file holding `body`, compiled; the blocks after the first 16
// bytes.
Bytes compile(std::u16string_view body) {
    // Two 16-byte headers are stripped: one from the text file before compiling, and one from the
    // stream that makeBlockStream writes back into data.
    const Bytes file = textShape(body);
    Bytes data(file.begin() + 16, file.end());
    EXPECT_TRUE(orvix::shape::makeBlockStream(data));
    EXPECT_GE(data.size(), 16u);
    return Bytes(data.begin() + 16, data.end());
}

// Any Failure thrown by compile is caught and its code returned; a clean compile is recorded as a
// test failure and returns a default ErrorCode.
ErrorCode compileError(std::u16string_view body) {
    try {
        compile(body);
    } catch (const Failure& f) {
        return f.code();
    }
    ADD_FAILURE() << "compiled without error";
    return {};
}

// Each value is appended as a 32-bit float, in the order given.
Enc floats(std::initializer_list<float> values) {
    Enc e;
    for (float v : values)
        e.f32(v);
    return e;
}

// Every kind of item: hex, int, float, string, nested blocks, lists, a label (case kept),
// names in any case, an optional item left out and one given.
const std::u16string kSample =
    u"Shape ( shape_header ( 0000000a FFFFFFFF )\r\n"
    u" volumes ( 1 vol_sphere ( VECTOR ( 0 -7.5 5.25 ) 24.5 ) )\r\n"
    u" shader_names ( 2 named_shader ( TexDiff ) named_shader ( BlendATexDiff ) )\r\n"
    u" matrices ( 1 matrix MAIN_Part ( 1 0 0 0 1 0 0 0 1 0 2.5 -3 ) )\r\n"
    u" textures ( 2 texture ( 0 0 -1 ) texture ( 1 0 0.5 ff000000 ) )\r\n"
    u" flags ( 2 0 00000400 )\r\n"
    u")\r\n";

// The blocks are built by hand to match kSample item for item: hex words as u32, counts as i32,
// reals as f32, and the matrix label passed to block as a third argument.
Bytes sampleBlocks() {
    Enc shape;
    shape.block(70, Enc().u32(0xA).u32(0xFFFFFFFF));
    // The VECTOR is a nested block of its own holding three floats, and 24.5 follows it inside the
    // same parent.
    shape.block(68, Enc().i32(1).block(69, Enc().block(3, floats({0, -7.5f, 5.25f})).f32(24.5f)));
    shape.block(
        72, Enc().i32(2).block(129, Enc().str(u"TexDiff")).block(129, Enc().str(u"BlendATexDiff")));
    shape.block(
        66, Enc().i32(1).block(65, floats({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 2.5f, -3}), u"MAIN_Part"));
    shape.block(16, Enc()
                        .i32(2)
                        .block(15, Enc().i32(0).i32(0).f32(-1))
                        .block(15, Enc().i32(1).i32(0).f32(0.5f).u32(0xFF000000)));
    shape.block(64, Enc().i32(2).u32(0).u32(0x400));
    return Enc().block(71, shape).b;
}

TEST(Compiler, EveryItemKind) {
    EXPECT_EQ(compile(kSample), sampleBlocks());
}

TEST(Compiler, SeparatorsDoNotMatter) {
    std::u16string singleSpaces;
    // Every code unit below 33 counts as a separator here; runs collapse to a single space and
    // leading ones are dropped.
    for (char16_t c : kSample) {
        const bool sep = c < 33;
        if (!sep)
            singleSpaces += c;
        else if (!singleSpaces.empty() && singleSpaces.back() != u' ')
            singleSpaces += u' ';
    }
    auto replaced = [&](std::u16string with) {
        std::u16string out;
        for (char16_t c : singleSpaces)
            out += c == u' ' ? with : std::u16string(1, c);
        return out;
    };
    // The same output is expected whatever fills the gaps, including the code units 0x8000, 0x01
    // and 0xFFFF together.
    const std::vector<std::u16string> layouts = {
        singleSpaces,
        replaced(u"\r\n"),
        replaced(u"\t"),
        replaced(u"   \t  "),
        replaced(u"\r\n\t\t"),
        replaced(std::u16string(1, char16_t(0x8000)) + u"\x01" + char16_t(0xFFFF)),
    };
    for (const auto& text : layouts)
        EXPECT_EQ(compile(text), sampleBlocks());
    // The last ")" may end the text without a line end after it.
    std::u16string tight = singleSpaces;
    // Trailing spaces are stripped so that ")" is the last code unit of the text.
    while (tight.back() == u' ')
        tight.pop_back();
    EXPECT_EQ(compile(tight), sampleBlocks());
}

TEST(Compiler, OptionalTrailingBlocksAndEmptyBlocks) {
    // A whole shape without animations and shape_named_data, then with both.
    std::u16string body = u"shape ( shape_header ( 0 ) volumes ( 0 ) shader_names ( 0 ) "
                          u"texture_filter_names ( 0 ) points ( 0 ) uv_points ( 0 ) normals ( 0 ) "
                          u"sort_vectors ( 0 ) colours ( 0 ) matrices ( 0 ) images ( 0 ) "
                          u"textures ( 0 ) light_materials ( 0 ) light_model_cfgs ( 0 ) "
                          u"vtx_states ( 0 ) prim_states ( 0 ) lod_controls ( 0 ) ";
    Enc contents;
    contents.block(70, Enc().u32(0));
    // Each empty list block holds only its zero count as an i32, in the order the body names them.
    for (std::uint16_t id : {68, 72, 74, 7, 9, 5, 76, 11, 66, 14, 16, 18, 79, 47, 55, 31})
        contents.block(id, Enc().i32(0));
    EXPECT_EQ(compile(body + u")"), Enc().block(71, contents).b);

    body += u"animations ( 0 ) shape_named_data ( shape_named_data_header ( 1 ) "
            u"shape_named_geometry ( name 1 shape_geom_ref ( 1 2 3 4 5 ) ) ) )";
    // Named data nests a header block, then geometry holding a string, an int and a reference
    // block of five ints.
    contents.block(29, Enc().i32(0));
    contents.block(106, Enc()
                            .block(107, Enc().i32(1))
                            .block(108, Enc().str(u"name").i32(1).block(
                                            109, Enc().i32(1).i32(2).i32(3).i32(4).i32(5))));
    EXPECT_EQ(compile(body), Enc().block(71, contents).b);

    // Empty blocks of ids without grammar and of unknown names are kept, as id 0.
    EXPECT_EQ(compile(u"shape ( comment ( ) Frobnicate ( ) )"),
              Enc().block(71, Enc().block(1, Enc()).block(0, Enc())).b);
}

TEST(Compiler, MalformedText) {
    struct Row {
        const char* name;
        std::u16string body;
        ErrorCode error;
    };
    // A label of 256 code units is over the label limit.
    const std::u16string longLabel(256, u'x');
    const std::vector<Row> rows = {
        {"comment with contents", u"shape ( comment ( hello ) )",
         ErrorCode::ContentsWithoutGrammar},
        {"unknown block with contents", u"shape ( wibble ( 1 ) )",
         ErrorCode::ContentsWithoutGrammar},
        {"more items than the grammar", u"shape ( shape_header ( 0 1 2 ) )",
         ErrorCode::TooManyItems},
        {"bad hex", u"shape ( shape_header ( 0000000g ) )", ErrorCode::MalformedNumber},
        {"bad int", u"shape ( volumes ( 1x ) )", ErrorCode::MalformedNumber},
        {"int too big", u"shape ( volumes ( 2147483648 ) )", ErrorCode::NumberOutOfRange},
        {"hex too long", u"shape ( shape_header ( 1ffffffff ) )", ErrorCode::NumberOutOfRange},
        {"float too big", u"shape ( points ( 1 point ( 1e39 0 0 ) ) )",
         ErrorCode::NumberOutOfRange},
        {"block name with a digit", u"shape ( 9points ( 0 ) )", ErrorCode::BadBlockName},
        {"block name with a quote", u"shape ( \"points\" ( 0 ) )", ErrorCode::BadBlockName},
        {"top name not a letter", u"( shape )", ErrorCode::BadBlockName},
        {"label without (", u"shape ( matrices ( 1 matrix MAIN 1 0 ) )",
         ErrorCode::MissingOpenParenthesis},
        {"label too long", u"shape ( matrices ( 1 matrix " + longLabel + u" ( ) ) )",
         ErrorCode::LabelTooLong},
        {"ends before the last )", u"shape ( shape_header ( 0 ) ", ErrorCode::TextEnded},
        {"ends after a name", u"shape", ErrorCode::TextEnded},
        {"ends after a label", u"shape ( matrices ( 1 matrix MAIN", ErrorCode::TextEnded},
        {"nothing after the header", u"", ErrorCode::TextEnded},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(compileError(row.body), row.error);
    }
    // A string of 65536 code units must fail with StringTooLong.
    const std::u16string longString(65536, u'a');
    EXPECT_EQ(compileError(u"shape ( images ( 1 image ( " + longString + u" ) ) )"),
              ErrorCode::StringTooLong);
}

TEST(Compiler, DeepNestingNeedsNoStack) {
    std::u16string body;
    // 200000 levels deep would exhaust a recursive parser; each empty sub_object costs 9 bytes, so
    // the output is 1,800,000 bytes.
    const int depth = 200000;
    for (int i = 0; i < depth; ++i)
        body += u"sub_object ( ";
    for (int i = 0; i < depth; ++i)
        body += u") ";
    const Bytes blocks = compile(body);
    EXPECT_EQ(blocks.size(), depth * 9u);
}

TEST(Compiler, LabelsAndStringsKeepTheirCodeUnits) {
    // Non-ASCII code units in labels and strings pass through unchanged.
    EXPECT_EQ(compile(u"image Vía_Ωmega ( Señal_Ж.ace )"),
              Enc().block(13, Enc().str(u"Señal_Ж.ace"), u"Vía_Ωmega").b);
}

TEST(Numbers, HowWordsRead) {
    using namespace orvix::shape;
    using Expect = std::variant<double, ErrorCode>;
    struct Row {
        std::u16string word;
        Expect hex, integer, real;
    };
    const auto MN = ErrorCode::MalformedNumber;
    const auto OR = ErrorCode::NumberOutOfRange;
    // Worked rows: "1e3" as hex is 0x1e3 = 483; "3.5" reads as the integer 4 but "2.5" as 2; a
    // sign is malformed in hex; "abc" gives float 0 because the float reader stops at the first
    // character it cannot use.
    const std::vector<Row> rows = {
        {u"0", 0.0, 0.0, 0.0},
        {u"10", 16.0, 10.0, 10.0},
        {u"-5", MN, -5.0, -5.0},
        {u"+7", MN, 7.0, 7.0},
        {u"ff000000", double(0xFF000000u), MN, 0.0},
        {u"FFFFFFFF", double(0xFFFFFFFFu), MN, 0.0},
        {u"000000000000001", 1.0, 1.0, 1.0},
        {u"100000000", OR, 100000000.0, 1e8},
        {u"2.5", MN, 2.0, 2.5},
        {u"3.5", MN, 4.0, 3.5},
        {u"-2.5", MN, -2.0, -2.5},
        {u"1e3", 483.0, 1000.0, 1000.0},
        {u"-.5e1", MN, -5.0, -5.0},
        {u"1.5abc", MN, MN, 1.5},
        {u"abc", 2748.0, MN, 0.0},
        {u"-", MN, MN, 0.0},
        {u"1e", 30.0, MN, 1.0},
        {u"2147483647", OR, 2147483647.0, 2147483647.0},
        {u"-2147483648", MN, -2147483648.0, -2147483648.0},
        {u"2147483648", OR, OR, 2147483648.0},
        {u"2147483647.6", MN, OR, 2147483647.6},
        {u"1e400", 123904.0, OR, OR},
        {u"1e-400", MN, 0.0, 0.0},
        {u"0.1234567890123456789012345", MN, 0.0, 0.1234567890123456789012345},
        {u"123456789012345678901234567890", OR, OR, 1.2345678901234568e29},
    };
    // Real values are compared after casting both sides to float, while hex and integer must match
    // exactly; a thrown error must carry the row's code.
    auto check = [](const char* kind, const Expect& want, auto&& parse) {
        SCOPED_TRACE(kind);
        try {
            const double got = parse();
            if (std::holds_alternative<ErrorCode>(want))
                ADD_FAILURE() << "read as " << got;
            else if (std::string_view(kind) == "real")
                EXPECT_EQ(static_cast<float>(got), static_cast<float>(std::get<double>(want)));
            else
                EXPECT_EQ(got, std::get<double>(want));
        } catch (const Failure& f) {
            if (std::holds_alternative<double>(want))
                ADD_FAILURE() << "error " << static_cast<int>(f.code());
            else
                EXPECT_EQ(f.code(), std::get<ErrorCode>(want));
        }
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.word.begin(), r.word.end()));
        check("hex", r.hex, [&] { return double(parseHex(r.word)); });
        check("integer", r.integer, [&] { return double(parseInt(r.word)); });
        check("real", r.real, [&] { return double(parseFloat(r.word)); });
    }
}

TEST(Tables, TokensAndGrammar) {
    using namespace orvix::shape;
    std::set<std::uint16_t> ids;
    // Each table name must look up to its own id in lower and in upper case, and the id must name
    // back to that name.
    for (const TokenName& t : kTokens) {
        ids.insert(t.id);
        std::u16string word(t.name.begin(), t.name.end());
        EXPECT_EQ(lookupToken(word.data(), word.size()), t.id) << t.name;
        for (auto& c : word)
            c = c >= u'a' && c <= u'z' ? c - 32 : c;
        EXPECT_EQ(lookupToken(word.data(), word.size()), t.id) << t.name;
        EXPECT_EQ(tokenName(t.id), t.name);
    }
    // 134 distinct ids in all, the highest being 251.
    EXPECT_EQ(ids.size(), 134u);
    EXPECT_EQ(*ids.rbegin(), 251);
    EXPECT_EQ(tokenName(86), "uv_op_user_uninformscale");
    const std::u16string near = u"shapes";
    // A word that merely starts with a token name, here "shape" in "shapes", looks up to 0.
    EXPECT_EQ(lookupToken(near.data(), near.size()), 0);

    const std::set<std::uint16_t> withoutGrammar = {1,   4,   12,  30,  57,  62,  73,  75,
                                                    77,  78,  91,  98,  99,  100, 101, 102,
                                                    103, 130, 131, 249, 250, 251};
    for (std::uint16_t id : ids) {
        // named_filter_mode (125) has a grammar although its neighbours have none.
        const bool none = withoutGrammar.count(id) || (id >= 110 && id <= 128 && id != 125);
        EXPECT_EQ(grammarOf(id).empty(), none) << tokenName(id);
    }
}

} // namespace
