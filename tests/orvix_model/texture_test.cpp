// ACE textures: decoding the top level without a device, the device's formats and sizes,
// the search for the file, and the texture slots of a loaded model.

#include "ace_fixtures.h"
#include "model_fixtures.h"
#include "orvix/pathcase.h"
#include "orvix/test_hooks.h"
#include "sfModel_p.h"
#include "texture/ace_image.h"
#include "texture/ace_loader.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <orvix/sfModel.h>

namespace {

using fixtures::AceLayout;
using fixtures::Bytes;
using namespace orvix;

// The default layout has three channels and decodes to four bytes per pixel, so a row of 8 pixels
// takes a pitch of 32 and pixel (2, 0) starts at byte 8.
TEST(AceDecoding, ChannelPlanesBecomeArgb) {
    AceLayout rgb;
    const auto img3 = texture::decodeAce(fixtures::acePayload(rgb));
    ASSERT_TRUE(img3);
    EXPECT_EQ(img3->pitch, 32u);
    // Pixel (2, 0): blue, green, red, alpha.
    EXPECT_EQ((Bytes(img3->pixels.begin() + 8, img3->pixels.begin() + 12)),
              (Bytes{30, 20, 20, 255}));

    AceLayout masked;
    masked.channels = 4;
    // Only pixel 0 of row 0 comes out opaque, so the mask is read one bit per pixel with the top
    // bit first: 0x80 sets pixel 0 and clears pixels 1 to 7.
    masked.maskByte = 0x80;
    const auto img4 = texture::decodeAce(fixtures::acePayload(masked));
    ASSERT_TRUE(img4);
    EXPECT_EQ(img4->pixels[3], 255);
    for (int x = 1; x < 8; ++x)
        EXPECT_EQ(img4->pixels[4 * x + 3], 0) << x;

    AceLayout translucent;
    translucent.channels = 5;
    // With a fifth plane, alpha is copied from it byte for byte, so the last pixel of row 0, at
    // byte 28, gets 77 in its alpha.
    translucent.alpha = 77;
    const auto img5 = texture::decodeAce(fixtures::acePayload(translucent));
    ASSERT_TRUE(img5);
    EXPECT_EQ(img5->pixels[7 * 4 + 3], 77);

    AceLayout dxt;
    // Flags 16 keeps the top level as DXT1 blocks. The 8 × 8 image is four 8-byte blocks of 4 × 4
    // pixels, so it takes 32 bytes, and each row of two blocks takes 16.
    dxt.flags = 16;
    const auto imgDxt = texture::decodeAce(fixtures::acePayload(dxt));
    ASSERT_TRUE(imgDxt);
    EXPECT_EQ(imgDxt->pixels.size(), 4u * 8);
    EXPECT_EQ(imgDxt->pitch, 16u);
}

TEST(AceDecoding, RefusedImages) {
    struct Row {
        const char* name;
        AceLayout layout;
        bool ok;
    };
    AceLayout wide;
    wide.width = 512;
    wide.height = 256;
    wide.flags = 0;
    AceLayout wideWithFlags = wide;
    wideWithFlags.flags = 1;
    AceLayout squareNoFlags;
    squareNoFlags.flags = 0;
    AceLayout twoChannels;
    twoChannels.channels = 2;
    AceLayout sixChannels;
    sixChannels.channels = 6;
    // A non-square image is refused only when flags are 0, and only three to five channels are
    // accepted.
    const Row rows[] = {
        {"non-square, flags 0", wide, false},     {"non-square, flags 1", wideWithFlags, true},
        {"square, flags 0", squareNoFlags, true}, {"two channels", twoChannels, false},
        {"six channels", sixChannels, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(texture::decodeAce(fixtures::acePayload(row.layout)).has_value(), row.ok);
    }

    // Payloads that lie about themselves.
    const Bytes good = fixtures::acePayload(AceLayout{});
    // Writes v little-endian over the four bytes at offset at in a copy of the good payload.
    auto withWord = [&](std::size_t at, std::uint32_t v) {
        Bytes b = good;
        for (int i = 0; i < 4; ++i)
            b[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
        return b;
    };
    EXPECT_FALSE(texture::decodeAce(Bytes(good.begin(), good.end() - 1)));    // last row cut
    EXPECT_FALSE(texture::decodeAce(Bytes(good.begin(), good.begin() + 20))); // header cut
    EXPECT_FALSE(texture::decodeAce(withWord(8, 0)));                         // zero width
    EXPECT_FALSE(texture::decodeAce(withWord(8, 100000)));                    // huge width
    EXPECT_FALSE(texture::decodeAce(withWord(20, 0xFFFFFFFF)));               // channel count
    // The header is 152 bytes and each of the three channels adds 16, so offset 152 + 48 is the
    // first entry of the row-offset table.
    EXPECT_FALSE(texture::decodeAce(withWord(152 + 48, 0xFFFFFFF0)));         // row offset
    // Every row pointing at the first one: a small file that claims a large image.
    AceLayout square;
    square.width = square.height = 256;
    Bytes oneRow = fixtures::acePayload(square);
    const std::size_t table = 152 + 16 * 3;
    // The table has 256 entries of 4 bytes, so row data starts right after it; every entry is set
    // to that start.
    const std::size_t firstRow = table + 4 * 256;
    for (std::size_t y = 0; y < 256; ++y)
        for (int i = 0; i < 4; ++i)
            oneRow[table + 4 * y + std::size_t(i)] = std::uint8_t(firstRow >> (8 * i));
    // Only row 0's three planes of 256 bytes are kept, so the file is far too small for the 256
    // rows its table claims.
    oneRow.resize(firstRow + 3 * 256);
    EXPECT_FALSE(texture::decodeAce(oneRow));
    AceLayout dxt;
    dxt.flags = 16;
    Bytes shortBlocks = fixtures::acePayload(dxt);
    // Cutting 8 bytes removes one DXT1 block, so the block data no longer covers the image.
    shortBlocks.resize(shortBlocks.size() - 8);
    EXPECT_FALSE(texture::decodeAce(shortBlocks));
}

TEST(AceDecoding, FormatDescriptions) {
    // Each header reads as flags, width, height and channel count, as in the layouts above. Four
    // channels read as transparency, five as translucency, except that DXT with five also reads as
    // transparency.
    const std::pair<texture::AceHeader, const char*> rows[] = {
        {{16, 8, 8, 3}, "DXT 16bit solid"},         {{16, 8, 8, 5}, "DXT 16bit + transparency"},
        {{0, 8, 8, 3}, "RGB 24bit solid"},          {{1, 8, 8, 4}, "RGB 24bit + transparency"},
        {{1, 8, 8, 5}, "RGB 32bit + translucency"},
    };
    for (const auto& [header, text] : rows)
        EXPECT_EQ(texture::formatDescription(header), QString::fromLatin1(text));
}

TEST(AceDevice, FormatsSizesAndLevels) {
    struct Row {
        const char* name;
        AceLayout layout;
        bool force16, pow2, dxt1Device;
        D3DFORMAT format;
        UINT width, height, levels;
    };
    AceLayout rgb, rgba, dxt, big, tiny, wide;
    rgba.channels = 5;
    dxt.flags = 16;
    big.width = big.height = 300;
    tiny.width = tiny.height = 4;
    wide.width = 64;
    wide.height = 32;
    // With force16, three channels map to A1R5G5B5, five to A4R4G4B4, and DXT1 stays DXT1. DXT1
    // falls back to A8R8G8B8 on a device without it. A power-of-two device takes 300 down to 256
    // and 4 up to 8. Levels stop at 6: 8 gives 4 (8, 4, 2, 1), while 256, 300 and 64 × 32 give 6.
    const Row rows[] = {
        {"3 channels", rgb, false, false, true, D3DFMT_A8R8G8B8, 8, 8, 4},
        {"3 channels, 16 bit", rgb, true, false, true, D3DFMT_A1R5G5B5, 8, 8, 4},
        {"5 channels, 16 bit", rgba, true, false, true, D3DFMT_A4R4G4B4, 8, 8, 4},
        {"DXT1, 16 bit", dxt, true, false, true, D3DFMT_DXT1, 8, 8, 4},
        {"DXT1 on a device without it", dxt, false, false, false, D3DFMT_A8R8G8B8, 8, 8, 4},
        {"300 on a power-of-two device", big, false, true, true, D3DFMT_A8R8G8B8, 256, 256, 6},
        {"300 elsewhere", big, false, false, true, D3DFMT_A8R8G8B8, 300, 300, 6},
        {"4 on a power-of-two device", tiny, false, true, true, D3DFMT_A8R8G8B8, 8, 8, 4},
        {"64 x 32", wide, false, true, true, D3DFMT_A8R8G8B8, 64, 32, 6},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Every row gets a new headless device, so the caps bits set below do not carry over to
        // the next row.
        auto device = Device::createHeadless();
        AdapterInfo& adapter = test_hooks::adapter(*device);
        if (row.pow2) adapter.caps.TextureCaps |= D3DPTEXTURECAPS_POW2;
        adapter.dxt1 = row.dxt1Device;
        const auto image = texture::decodeAce(fixtures::acePayload(row.layout));
        ASSERT_TRUE(image);
        const TexturePtr t = texture::createTexture(*device, *image, row.force16);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->Format(), row.format);
        EXPECT_EQ(t->Width(), row.width);
        EXPECT_EQ(t->Height(), row.height);
        EXPECT_EQ(t->GetLevelCount(), row.levels);
    }
}

TEST(AceDevice, LevelsAreFilteredFromTheTopLevel) {
    AceLayout s;
    s.width = s.height = 32;
    s.red = [](std::uint32_t, std::uint32_t y) { return std::uint8_t(y < 16 ? 0 : 200); };
    auto device = Device::createHeadless();
    const TexturePtr t =
        texture::createTexture(*device, *texture::decodeAce(fixtures::acePayload(s)), false);
    ASSERT_EQ(t->GetLevelCount(), 6u);
    // 32 rows of which half are red 200: the 1 x 1 level averages them.
    const auto last = t->levelBytes(5);
    ASSERT_EQ(last.size(), 4u);
    EXPECT_NEAR(int(last[2]), 100, 3);
    EXPECT_EQ(int(last[3]), 255);
}

// Builds a temporary route tree whose Textures folder is in mixed case on purpose. It restores the
// working folder afterwards because loads can move the process.
class AceFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        home = QDir::currentPath();
        for (const char* sub : {"route/shapes", "route/Textures", "other", "sub"})
            ASSERT_TRUE(QDir().mkpath(dir.filePath(sub)));
    }
    void TearDown() override { QDir::setCurrent(home); }
    // Returns the full path so a test can pass it straight to a loader.
    QString write(const QString& name, const Bytes& bytes) {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(fixtures::writeFile(path, bytes));
        return path;
    }
    QTemporaryDir dir;
    QString home;
};

TEST_F(AceFiles, SearchPath) {
    write("route/Textures/Rail.ACE", fixtures::aceFile(AceLayout{}));
    write("other/only.ace", fixtures::aceFile(AceLayout{}));
    write("subonly.ace", fixtures::aceFile(AceLayout{}));
    write("route/shapes/beside.ace", fixtures::aceFile(AceLayout{}));
    const QString shapes = dir.filePath("route/shapes");
    const QString root = dir.path();
    struct Row {
        const char* name;
        QString file, searchPath, found;
    };
    // The file is first looked for beside the shape, then along each ';'-separated entry. A
    // relative entry is taken from the shape's folder, and case is ignored. An entry is joined to
    // the name as a plain prefix, so root/sub and only.ace find root/subonly.ace. With no search
    // path, or an empty name, nothing is found.
    const Row rows[] = {
        {"beside the shape", "beside.ace", "", shapes + "/beside.ace"},
        {"through ..\\textures\\ in any case", "rail.ace", "..\\textures\\",
         root + "/route/Textures/Rail.ACE"},
        {"second of two entries", "only.ace", root + "/nowhere/;" + root + "/other/",
         root + "/other/only.ace"},
        {"entry without a separator", "only.ace", root + "/sub", root + "/subonly.ace"},
        {"nowhere", "none.ace", "..\\textures\\", ""},
        {"no search path", "rail.ace", "", ""},
        {"empty name", "", "..\\textures\\", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(texture::findAceFile(row.file, shapes, row.searchPath), row.found);
    }
    EXPECT_EQ(resolvePathCase("ROUTE\\SHAPES\\Beside.Ace", root), shapes + "/beside.ace");
}

TEST_F(AceFiles, PathsResolvedWithoutRegardToCase) {
    // Two names that differ only in case exercise the tie rule in the rows below; their empty
    // content does not matter, since only names are resolved.
    write("other/Same.ace", {});
    write("other/SAME.ACE", {});
    write("sub/x.ace", {});
    const QString root = dir.path();
    const std::pair<QString, QString> rows[] = {
        {"other/Same.ace", root + "/other/Same.ace"}, // the exact spelling wins
        {"OTHER/same.ace", root + "/other/SAME.ACE"}, // else the first in name order
        {"Sub\\X.ACE", root + "/sub/x.ace"},          // "\" separates
        {"Sub/../other/SAME.ace", root + "/other/SAME.ACE"},
        {root + "/SUB/x.ace", root + "/sub/x.ace"}, // absolute names too
        {"sub/none.ace", ""},
        {"nowhere/x.ace", ""},
        {"", ""},
    };
    for (const auto& [name, found] : rows)
        EXPECT_EQ(resolvePathCase(name, root), found) << name.toStdString();
}

TEST_F(AceFiles, ModelTextureSlots) {
    write("route/Textures/a.ace", fixtures::aceFile(AceLayout{}, true));
    AceLayout translucent;
    translucent.channels = 5;
    write("route/shapes/b.ace", fixtures::aceFile(translucent));
    fixtures::ShapeText shape;
    const QString path = write("route/shapes/model.s", shape.file());

    orvix::sfModel m;
    // The search path finds a.ace in route/Textures, while b.ace sits beside the shape.
    m.setTextureSearchPath("..\\textures\\");
    m.setFileName(path);
    ASSERT_EQ(m.info(), QString());
    ASSERT_EQ(m.nTextures(), 2);
    QString name, format;
    std::int32_t w = 0, h = 0;
    bool loaded = false;
    ASSERT_TRUE(m.getTexInfo(0, name, format, w, h, loaded));
    EXPECT_EQ(name, "a.ace");
    EXPECT_EQ(format, "RGB 24bit solid");
    EXPECT_EQ(w, 8);
    EXPECT_TRUE(loaded);
    ASSERT_TRUE(m.getTexInfo(1, name, format, w, h, loaded));
    EXPECT_EQ(format, "RGB 32bit + translucency");
    EXPECT_TRUE(loaded);

    // Replacing and sharing.
    const TexturePtr a = m.getTexture(0);
    // Slot 2 is past the model's two textures, so it has no texture.
    EXPECT_EQ(m.getTexture(2), nullptr);
    m.setTexture(1, a);
    EXPECT_EQ(m.getTexture(1), a);
    m.setTexture(5, nullptr); // ignored
    orvix::sfModel other;
    other.setFileName(path); // no search path: a.ace is not found
    ASSERT_EQ(other.info(), QString());
    EXPECT_EQ(other.getTexture(0), nullptr);
    // Sharing copies m's slots, including the a.ace that this model could not find by itself, and
    // the slot then reports as loaded.
    other.shareTextures(m);
    EXPECT_EQ(other.getTexture(0), a);
    ASSERT_TRUE(other.getTexInfo(0, name, format, w, h, loaded));
    EXPECT_TRUE(loaded);

    // Without loading.
    orvix::sfModel bare;
    // With loading turned off, slots stay empty, so they report not loaded and width 0 until
    // loadAce fills slot 1.
    bare.setLoadAceFiles(false);
    bare.setTextureSearchPath("..\\textures\\");
    bare.setFileName(path);
    ASSERT_TRUE(bare.getTexInfo(0, name, format, w, h, loaded));
    EXPECT_FALSE(loaded);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(bare.loadAce("b.ace", 1) != nullptr, true);
    ASSERT_TRUE(bare.getTexInfo(1, name, format, w, h, loaded));
    EXPECT_EQ(w, 8);
}

TEST_F(AceFiles, SharedImageLoadsOnce) {
    write("route/shapes/a.ace", fixtures::aceFile(AceLayout{}));
    fixtures::ShapeText shape;
    shape.textures = "3 texture ( 0 0 0 ff000000 ) texture ( 1 0 0 ff000000 ) texture ( 0 0 0 "
                     "ff000000 )";
    orvix::sfModel m;
    m.setFileName(write("route/shapes/model.s", shape.file()));
    ASSERT_EQ(m.info(), QString());
    const auto& d = detail::sfModelAccess::model(m);
    ASSERT_EQ(d.textures.size(), 3u);
    EXPECT_TRUE(d.textures[0]);
    // Texture entries 0 and 2 both name image 0, and they hold the very same texture pointer, so
    // the image is decoded once.
    EXPECT_EQ(d.textures[0], d.textures[2]);
    EXPECT_FALSE(d.textures[1]); // b.ace is nowhere
}

TEST(RealTextures, LoadWithTheirHeaderSizes) {
    const QString folder = QStringLiteral(KESTRIN_REALDATA "/textures");
    if (!QDir(folder).exists()) GTEST_SKIP() << "no real textures here";
    struct Row {
        const char* name;
        int size;
        const char* format;
    };
    const Row rows[] = {
        {"NR_PowerLine.ace", 64, "RGB 24bit solid"},
        {"daysky.ace", 128, "RGB 24bit solid"},
        {"rain.ace", 128, "RGB 32bit + translucency"},
        {"moon.ace", 128, "RGB 32bit + translucency"},
    };
    orvix::sfModel m;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TexturePtr t = m.loadAce(folder + '/' + row.name);
        ASSERT_TRUE(t);
        EXPECT_EQ(int(t->Width()), row.size);
        EXPECT_EQ(int(t->Height()), row.size);
        // Six levels for both 64 and 128 follow the cap seen in the device rows.
        EXPECT_EQ(t->GetLevelCount(), 6u);
    }
    // graphic.ace gives no texture.
    EXPECT_EQ(m.loadAce(folder + "/graphic.ace"), nullptr);
}

} // namespace
