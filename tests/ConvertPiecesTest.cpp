// gridmosa-convert --tiles and --frames, run as a program: a sheet's maps are
// its tiles, an animation's its frames, named by row and column or by number;
// a picture that cannot be made whole into its maps leaves none of them.
// Frames as a viewer composites them are compared with Pillow's in
// tests/frames/frames_test.py.

#include "ConverterProcess.h"
#include "PictureFixtures.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>

namespace {

namespace fs = std::filesystem;

void Write_File(const fs::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes Read_File(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The map of one tile as the converter must write it: each pixel's colour in
// five bits a channel with the alpha bit set, or with a key the key's bits
// with it clear where the sheet's alpha is below half.
Bytes Expected_Map(const Bytes& rgba, int sheetWidth, int left, int top, int width, int height,
                   std::optional<std::uint16_t> keyWord)
{
    Bytes map = {std::uint8_t(width), std::uint8_t(width >> 8), std::uint8_t(height),
                 std::uint8_t(height >> 8)};
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x) {
            const std::uint8_t* p = &rgba[(std::size_t(y) * std::size_t(sheetWidth) + x) * 4];
            const std::uint16_t word =
                keyWord && p[3] < 128
                    ? *keyWord
                    : std::uint16_t(0x8000 | (p[0] >> 3) << 10 | (p[1] >> 3) << 5 | p[2] >> 3);
            map.push_back(std::uint8_t(word));
            map.push_back(std::uint8_t(word >> 8));
        }
    return map;
}

class ConvertPiecesTest : public ::testing::Test {
protected:
    ProcessResult In_Folder(const QStringList& arguments)
    {
        return Convert(arguments, QString::fromStdString(folder.Path().string()));
    }
    std::vector<std::string> Maps_Made() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder.Path()))
            if (entry.path().extension() == ".map")
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    TempFolder folder;
};

// A sheet of 4 x 3 tiles of 5 x 4 pixels, 1 apart, with a margin of 2: each
// pixel its own colour, the tiles' corners see-through, the spacing and the
// margin magenta, which no tile has: the key is chosen among the tiles' colours.
TEST_F(ConvertPiecesTest, SheetGivesAMapForEachTileAsCutOut)
{
    const int columns = 4, rows = 3, tileWidth = 5, tileHeight = 4, spacing = 1, margin = 2;
    const int width = 2 * margin + columns * tileWidth + (columns - 1) * spacing,
              height = 2 * margin + rows * tileHeight + (rows - 1) * spacing;
    Bytes rgba;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int inX = (x - margin) % (tileWidth + spacing),
                      inY = (y - margin) % (tileHeight + spacing);
            const bool between = x < margin || y < margin || x >= width - margin ||
                                 y >= height - margin || inX >= tileWidth || inY >= tileHeight;
            const bool corner = !between && inX == 0 && inY == 0;
            rgba.insert(rgba.end(),
                        {std::uint8_t(between ? 255 : x * 9), std::uint8_t(between ? 0 : y * 13),
                         std::uint8_t(between ? 255 : 40), std::uint8_t(corner ? 0 : 255)});
        }
    Write_File(folder / "sheet.png", Png_Encoded(width, height, 6, 8, rgba));

    struct Case {
        const char* key;
        std::optional<std::uint16_t> keyWord;  // the transparent corners' word
    };
    // -k none: every pixel opaque, the corners' own colours; -k alpha: the
    // corners transparent, in magenta, which no opaque pixel of a tile has.
    for (const Case& c : {Case{"none", std::nullopt}, Case{"alpha", 0x7C1F}}) {
        SCOPED_TRACE(c.key);
        const ProcessResult run = In_Folder({"-k", c.key, "--tiles", "5x4+1+2", "sheet.png"});
        ASSERT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_EQ(run.out.count(u'\n'), columns * rows) << run.out.toStdString();
        EXPECT_TRUE(run.out.startsWith("sheet.png -> sheet_r0_c0.map (5 x 4, "))
            << run.out.toStdString();
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column) {
                const std::string name =
                    "sheet_r" + std::to_string(row) + "_c" + std::to_string(column) + ".map";
                SCOPED_TRACE(name);
                const int left = margin + column * (tileWidth + spacing),
                          top = margin + row * (tileHeight + spacing);
                EXPECT_EQ(Read_File(folder / name),
                          Expected_Map(rgba, width, left, top, tileWidth, tileHeight, c.keyWord));
            }
        EXPECT_EQ(Maps_Made().size(), std::size_t(columns * rows));
    }
}

struct Refused {
    const char* name;
    Bytes picture;
    QStringList arguments;
    int status;
    const char* err;  // a part of standard error
};

// Pictures that cannot become their maps whole, and options that do not go
// together: no map at all is written.
TEST_F(ConvertPiecesTest, RefusedWithTheNumbersAndNoMapWritten)
{
    const Bytes table = {0, 0, 0, 255, 0, 0, 0, 0, 255};
    const Bytes grey(27 * 18, 128), largeGrey(101 * 100, 128);
    std::vector<GifFrame> damagedThird = {{0, 0, 4, 4, 1}, {1, 1, 2, 2, 2}, {0, 0, 2, 2, 1}};
    damagedThird[2].damaged = true;
    // 2,501 frames of a 100 x 100 screen make more pixels than 5000 x 5000.
    const std::vector<GifFrame> manyLarge(2501, GifFrame{0, 0, 1, 1, 1});
    // 10,001 frames of one pixel are more maps than a picture may make.
    const std::vector<GifFrame> manySmall(10001, GifFrame{0, 0, 1, 1, 1});
    const Refused cases[] = {
        {"sheet not whole tiles",
         Png_Encoded(27, 18, 0, 8, grey),
         {"--tiles", "8x8"},
         1,
         "a.png: it is 27 x 18, not a whole number of 8 x 8 tiles (3 x 2 tiles take 24 x 16)"},
        {"margin and spacing not whole",
         Png_Encoded(27, 18, 0, 8, grey),
         {"--tiles", "8x8+1+1"},
         1,
         "not a whole number of 8 x 8 tiles with spacing 1 and margin 1 (2 x 1 tiles take 19 x "
         "10)"},
        {"tile larger than the sheet",
         Png_Encoded(27, 18, 0, 8, grey),
         {"--tiles", "30x8"},
         1,
         "(1 x 2 tiles take 30 x 16)"},
        {"too many tiles",
         Png_Encoded(101, 100, 0, 8, largeGrey),
         {"--tiles", "1x1"},
         1,
         "it holds 10100 tiles, more than 10000"},
        {"a frame's data damaged",
         Gif_Animation(4, 4, table, damagedThird),
         {"--frames"},
         1,
         "a.png: its data ends early"},
        {"frames larger than a picture",
         Gif_Animation(100, 100, table, manyLarge),
         {"--frames"},
         1,
         "its frames make more pixels together than a picture of 5000 x 5000"},
        {"too many frames",
         Gif_Animation(1, 1, table, manySmall),
         {"--frames"},
         1,
         "it has 10001 frames, more than 10000"},
        {"not a tile size", {}, {"--tiles", "8x"}, 2, "--tiles 8x is not a tile size"},
        {"spacing not a number", {}, {"--tiles", "8x8+x"}, 2, "--tiles 8x8+x is not"},
        {"both",
         {},
         {"--tiles", "8x8", "--frames"},
         2,
         "--frames and --tiles cannot be used together"},
        {"with --show", {}, {"--show", "--frames"}, 2, "--frames makes maps of pictures"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.picture.empty())
            Write_File(folder / "a.png", c.picture);
        const ProcessResult run = In_Folder(QStringList(c.arguments) << "a.png");
        EXPECT_EQ(run.status, c.status) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.err))) << run.err.toStdString();
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(Maps_Made().empty());
    }
}

// Frames are numbered from 000, beside the picture, in a folder of -o, or
// after a map's name given to -o; a picture of one frame makes _000.
TEST_F(ConvertPiecesTest, FramesNamedByNumberWhereverTheMapsGo)
{
    const Bytes table = {0, 0, 0, 255, 0, 0, 0, 0, 255};
    Write_File(folder / "anim.gif", Gif_Animation(3, 2, table, {{0, 0, 3, 2, 1}, {1, 0, 1, 1, 2}}));
    Write_File(folder / "still.png", Png_Encoded(1, 1, 0, 8, {7}));
    struct Case {
        QStringList arguments;
        std::vector<std::string> made;  // under the folder
    };
    const Case cases[] = {
        {{"--frames", "anim.gif", "still.png"}, {"anim_000.map", "anim_001.map", "still_000.map"}},
        {{"--frames", "-o", "out/", "anim.gif"}, {"out/anim_000.map", "out/anim_001.map"}},
        {{"--frames", "-o", "walk.map", "anim.gif"}, {"walk_000.map", "walk_001.map"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const ProcessResult run = In_Folder(c.arguments);
        ASSERT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_EQ(run.out.count(u'\n'), int(c.made.size()));
        for (const std::string& name : c.made) {
            EXPECT_TRUE(fs::exists(folder / name)) << name;
            fs::remove(folder / name);
        }
    }
    // A middle frame of 0 x 0 pixels draws nothing: its map is the screen as
    // the frame before left it.
    Write_File(folder / "blink.gif",
               Gif_Animation(2, 1, table, {{0, 0, 2, 1, 1}, {0, 0, 0, 0, 2}, {1, 0, 1, 1, 2}}));
    const ProcessResult blink = In_Folder({"-q", "-k", "none", "--frames", "blink.gif"});
    ASSERT_EQ(blink.status, 0) << blink.err.toStdString();
    EXPECT_EQ(Read_File(folder / "blink_001.map"), (Bytes{2, 0, 1, 0, 0x00, 0xFC, 0x00, 0xFC}));
    EXPECT_EQ(Read_File(folder / "blink_002.map"), (Bytes{2, 0, 1, 0, 0x00, 0xFC, 0x1F, 0x80}));
    // An animated PNG: its still image only, and the line says so.
    Write_File(folder / "moving.png",
               Png_File(1, 1, 8, 0, {0, 7}, {{"acTL", {0, 0, 0, 2, 0, 0, 0, 0}}}));
    const ProcessResult moving = In_Folder({"--frames", "moving.png"});
    ASSERT_EQ(moving.status, 0) << moving.err.toStdString();
    EXPECT_EQ(moving.out, "moving.png -> moving_000.map (1 x 1, 0 transparent; the other frames "
                          "of this animated PNG were not converted)\n");
    // The second frame: red where the first left it, blue at (1, 0).
    Write_File(folder / "anim.gif", Gif_Animation(3, 2, table, {{0, 0, 3, 2, 1}, {1, 0, 1, 1, 2}}));
    ASSERT_EQ(In_Folder({"-q", "-k", "none", "--frames", "anim.gif"}).status, 0);
    EXPECT_EQ(Read_File(folder / "anim_001.map"),
              (Bytes{3, 0, 2, 0, 0x00, 0xFC, 0x1F, 0x80, 0x00, 0xFC, 0x00, 0xFC, 0x00, 0xFC, 0x00,
                     0xFC}));
}

}  // namespace
