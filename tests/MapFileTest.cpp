/*
 * Checks that maps are written, read, refused and replaced as expected, using real files in a
 * temporary folder. Writing tests fill the global PixArray and TranspColor, call Write_Map and
 * compare the file's bytes; reading tests write bytes by hand, call Read and look at the same
 * globals. A map is width and height, then one word per pixel, row by row, all 16-bit
 * little-endian. A pixel word has five bits per colour with the top bit set for opaque, while
 * PixArray holds RGB565 indexed by column, then row.
 */
#include "MapFile.h"
#include "ColourCodecs.h"
#include "ImageTransfer.h"
#include "WorkingImage.h"

#include "RefusedMaps.h"
#include "TempFolder.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// PixArray and TranspColor are globals that outlive each fixture object, so both are reset before
// a test; otherwise one test's cells or key could decide another's result.
class MapFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Clear_Working_Image();
        TranspColor = 0;
    }

    // Reads path, recording the header the reader hands over.
    void Read(const std::filesystem::path& path)
    {
        // The empty canvas gives the reader no picture to paint, yet the cells still go to
        // PixArray, which is where the tests using this helper look.
        Read_Map(path, [this](std::uint16_t width, std::uint16_t height) {
            headers.push_back({width, height});
            return XrgbCanvas{};
        });
    }

    TempFolder folder;
    // One entry for each call of the reader's header callback, so an empty list shows that a file
    // was refused before any canvas was asked for.
    std::vector<std::pair<int, int>> headers;
};

// Red 0xF800 becomes 0xFC00: red's five bits move down one place and the opaque bit goes on top.
// The low byte comes first, giving 00 FC.
TEST_F(MapFileTest, WritesWidthHeightThenOpaqueAndTransparentPixels)
{
    PixArray[0][0] = 0xF800;
    PixArray[1][0] = 0x0000;
    TranspColor = 0x0000;
    Write_Map(folder / "a.map", 2, 1);
    EXPECT_EQ(Read_Bytes(folder / "a.map"),
              (Bytes{0x02, 0x00, 0x01, 0x00, 0x00, 0xFC, 0x00, 0x00}));
}

// The key cell 0xFFFF keeps its colour but loses the opaque bit, so it is stored as 0x7FFF.
TEST_F(MapFileTest, WritesRowsTopDownWithTheKeyTransparent)
{
    PixArray[0][0] = 0x001F;
    PixArray[0][1] = 0xFFFF;
    TranspColor = 0xFFFF;
    Write_Map(folder / "a.map", 1, 2);
    EXPECT_EQ(Read_Bytes(folder / "a.map"),
              (Bytes{0x01, 0x00, 0x02, 0x00, 0x1F, 0x80, 0xFF, 0x7F}));
}

TEST_F(MapFileTest, WritesThreeByTwoRowByRow)
{
    const std::uint16_t cells[2][3] = {{0x0001, 0x0002, 0x0003}, {0x0004, 0x0005, 0x0006}};
    // The table reads as rows but PixArray takes x first. With unequal sides and six distinct
    // values, swapping the two orders would show in the bytes.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            PixArray[x][y] = cells[y][x];
    TranspColor = 0x0005;
    Write_Map(folder / "a.map", 3, 2);
    EXPECT_EQ(Read_Bytes(folder / "a.map"),
              (Bytes{0x03, 0x00, 0x02, 0x00, 0x01, 0x80, 0x02, 0x80, 0x03, 0x80, 0x04, 0x80, 0x05,
                     0x00, 0x06, 0x80}));
}

TEST_F(MapFileTest, ReadsCellsAndTakesKeyFromTransparentPixel)
{
    Write_Bytes(folder / "a.map", {0x01, 0x00, 0x02, 0x00, 0x1F, 0x80, 0xFF, 0x7F});
    Read(folder / "a.map");
    ASSERT_EQ(headers.size(), 1u);
    EXPECT_EQ(headers[0], std::make_pair(1, 2));
    EXPECT_EQ(PixArray[0][0], 0x001F);
    // Five green bits cannot restore the sixth, so 0x7FFF comes back as 0xFFDF with the lowest
    // green bit clear. The key must be that same reduced value or it would not match its own cell.
    EXPECT_EQ(PixArray[0][1], 0xFFDF);
    EXPECT_EQ(TranspColor, 0xFFDF);
}

TEST_F(MapFileTest, ReadsThreeByTwoIntoColumnsAndLeavesOtherCells)
{
    PixArray[3][0] = 0xABCD;  // outside the map's extent: kept
    PixArray[0][2] = 0x1234;
    TranspColor = 0x0F0F;
    Write_Bytes(folder / "a.map", {0x03, 0x00, 0x02, 0x00, 0x01, 0x80, 0x02, 0x80, 0x03, 0x80, 0x04,
                                   0x80, 0x05, 0x80, 0x00, 0xFC});
    Read(folder / "a.map");
    EXPECT_EQ(PixArray[0][0], 0x0001);
    EXPECT_EQ(PixArray[1][0], 0x0002);
    EXPECT_EQ(PixArray[2][0], 0x0003);
    EXPECT_EQ(PixArray[0][1], 0x0004);
    EXPECT_EQ(PixArray[1][1], 0x0005);
    EXPECT_EQ(PixArray[2][1], 0xF800);
    EXPECT_EQ(PixArray[3][0], 0xABCD);
    EXPECT_EQ(PixArray[0][2], 0x1234);
    EXPECT_EQ(TranspColor, 0x0F0F);  // no transparent pixel: key unchanged
}

// Each five-bit colour is shifted up three places without filling the low bits, so 31 becomes
// 0xF8, not 0xFF. The transparent cell 0x0000 is painted with full alpha too, and the fourth word
// of each line keeps its marker.
TEST_F(MapFileTest, PaintsEachStoredCellOnTheCanvas)
{
    constexpr std::uint32_t Marker = 0xDEADBEEF;
    std::vector<std::uint32_t> canvas(8, Marker);  // 3 x 2 in lines of 4 words
    Write_Bytes(folder / "a.map", {0x03, 0x00, 0x02, 0x00, 0x00, 0xFC, 0xE0, 0x83, 0x1F, 0x80, 0xFF,
                                   0xFF, 0x00, 0x00, 0x21, 0x84});
    Read_Map(folder / "a.map", [&](std::uint16_t, std::uint16_t) {
        return XrgbCanvas{canvas.data(), 4};
    });
    const std::vector<std::uint32_t> painted = {
        0xFFF80000, 0xFF00F800, 0xFF0000F8, Marker, 0xFFF8F8F8, 0xFF000000, 0xFF080808, Marker,
    };
    EXPECT_EQ(canvas, painted);
}

TEST_F(MapFileTest, LaterTransparentPixelInFileOrderSetsTheKey)
{
    // 2 x 2: transparent red at (1, 0) and transparent blue at (0, 1); the blue
    // one is later in file order although its column comes first.
    Write_Bytes(folder / "a.map",
                {0x02, 0x00, 0x02, 0x00, 0x00, 0x80, 0x00, 0x7C, 0x1F, 0x00, 0x00, 0x80});
    Read(folder / "a.map");
    EXPECT_EQ(TranspColor, 0x001F);
}

TEST_F(MapFileTest, IgnoresBytesAfterTheLastPixel)
{
    // A 1 x 1 map needs 4 + 2 = 6 bytes; the last three of these nine are surplus.
    Write_Bytes(folder / "a.map", {0x01, 0x00, 0x01, 0x00, 0x00, 0xFC, 0x12, 0x34, 0x56});
    Read(folder / "a.map");
    EXPECT_EQ(PixArray[0][0], 0xF800);
}

TEST_F(MapFileTest, ZeroSidesWriteAndReadNoPixels)
{
    // With no pixels the file is its four-byte header alone, and this cell shows that reading it
    // back stores nothing.
    PixArray[0][0] = 0x1234;
    for (auto [width, height] : {std::pair{0, 0}, {0, 7}, {7, 0}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        Write_Map(folder / "zero.map", std::uint16_t(width), std::uint16_t(height));
        EXPECT_EQ(Read_Bytes(folder / "zero.map"),
                  (Bytes{std::uint8_t(width), 0x00, std::uint8_t(height), 0x00}));
        Read(folder / "zero.map");
        EXPECT_EQ(PixArray[0][0], 0x1234);
    }
}

TEST_F(MapFileTest, RoundTripsTheLargestImage)
{
    // The mask clears the lowest green bit, which a map cannot hold, so each cell survives the
    // round trip exactly. The key 0x0020 is just that bit, hence no match.
    for (int x = 0; x < MaxImageSide; ++x)
        for (int y = 0; y < MaxImageSide; ++y)
            PixArray[x][y] = static_cast<std::uint16_t>((x * 31 + y * 17) & 0xFFDF);
    TranspColor = 0x0020;  // matches no cell
    Write_Map(folder / "big.map", MaxImageSide, MaxImageSide);
    EXPECT_EQ(std::filesystem::file_size(folder / "big.map"), 4u + 2u * 5000 * 5000);
    Clear_Working_Image();
    Read(folder / "big.map");
    for (int x = 0; x < MaxImageSide; x += 7)
        for (int y = 0; y < MaxImageSide; y += 3)
            ASSERT_EQ(PixArray[x][y], (x * 31 + y * 17) & 0xFFDF) << x << "," << y;
}

// The converter writes maps straight from a decoded picture's rows; the file
// must be the one the window writes after packing the same pixels, and the
// count of transparent pixels the map's own. Odd widths reach the ends of the
// vector loop; the large case spans several blocks of rows.
TEST_F(MapFileTest, MapOfPixelsEqualsMapOfThePackedWorkingImage)
{
    constexpr std::uint32_t Padding = 0x5A5A5A5A;
    for (auto [width, height] : {std::pair{1, 1}, {3, 2}, {37, 5}, {1203, 1001}}) {
        // Three padding words end each line, so code that took the width for the line length would
        // read them as pixels.
        const std::ptrdiff_t wordsPerLine = width + 3;
        std::vector<std::uint32_t> pixels(std::size_t(wordsPerLine) * height, Padding);
        std::uint32_t state = std::uint32_t(width * 7919 + height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // Unsigned arithmetic wraps by definition, and the start value depends only on the
                // size, so each run sees the same pixels.
                state = state * 1664525u + 1013904223u;
                // Every fifth pixel shares one colour (with varying low bits and
                // alpha), so a key taken from it makes several transparent.
                pixels[y * wordsPerLine + x] =
                    (x + y) % 5 ? state : (state & 0xFF070307u) | 0x00F8A040u;
            }
        const std::vector<std::uint32_t> original = pixels;
        // The shared colour packs to 0xFD08: red 31, green 40, blue 8. The colour bits varied
        // above, 0x070307, are those that packing drops.
        const std::uint16_t present = xrgb32_to_rgb565(0x00F8A040u), absent = 0x0020;
        for (std::uint16_t key : {present, absent}) {
            SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height) + ", key " +
                         std::to_string(key));
            std::vector<std::uint32_t> packed = pixels;
            Pack_Xrgb_Image({packed.data(), wordsPerLine}, width, height);
            // Write_Map takes its key from this global; MapRowWriter and Map_Pixel_Bytes get
            // theirs as an argument.
            TranspColor = key;
            Write_Map(folder / "window.map", std::uint16_t(width), std::uint16_t(height));
            const Bytes window = Read_Bytes(folder / "window.map");
            std::size_t keyCells = 0;
            // PixArray[x] is one column, so its first height cells lie together and can be counted
            // in one pass.
            for (int x = 0; x < width; ++x)
                keyCells += std::size_t(std::count(PixArray[x], PixArray[x] + height, key));

            // Row by row as a decoder hands them over, top-down and bottom-up.
            for (const bool upwards : {false, true}) {
                MapRowWriter rows(folder / "rows.map", std::uint16_t(width), std::uint16_t(height),
                                  key);
                for (int i = 0; i < height; ++i) {
                    const int y = upwards ? height - 1 - i : i;
                    rows.Put_Row(y, pixels.data() + y * wordsPerLine);
                }
                // Commit puts the finished file in place, so it must come before rows.map is read;
                // the second direction then replaces the first's file.
                ASSERT_TRUE(rows.Finish()->Commit());
                EXPECT_EQ(rows.Transparent(), keyCells);
                EXPECT_EQ(Read_Bytes(folder / "rows.map"), window)
                    << (upwards ? "bottom-up" : "top-down");
            }
            EXPECT_EQ(pixels, original);  // the picture is only read
            EXPECT_EQ(Bytes(window.begin() + 4, window.end()),
                      Map_Pixel_Bytes({pixels.data(), wordsPerLine}, std::uint16_t(width),
                                      std::uint16_t(height), key));
            // Pixel (0, 0) has the shared colour: 0x7E88 when it is the key
            // (alpha clear), 0xFE88 when not.
            EXPECT_EQ(window[4], 0x88);
            EXPECT_EQ(window[5], key == present ? 0x7E : 0xFE);
            if (key == present) {
                // At least, because generated pixels may happen to pack to the key as well.
                EXPECT_GE(keyCells, std::size_t(width) * height / 5);
            }
        }
    }
}

TEST_F(MapFileTest, ReplacesAnExistingFileWithoutLeavingTemporaries)
{
    // The earlier file is longer than the new map, so bytes left from it would show after the
    // sixth.
    Write_Bytes(folder / "a.map", Bytes(100, 0xAA));
    PixArray[0][0] = 0x001F;
    Write_Map(folder / "a.map", 1, 1);
    EXPECT_EQ(Read_Bytes(folder / "a.map"), (Bytes{0x01, 0x00, 0x01, 0x00, 0x1F, 0x80}));
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"a.map"});
}

// Files the reader must refuse before it changes anything.
TEST_F(MapFileTest, RefusesBadFilesWithoutChangingAnything)
{
    for (const RefusedMap& c : Refused_Maps()) {
        SCOPED_TRACE(c.name);
        // Set again for each case, so that a change made by one refused file is not blamed on the
        // next.
        PixArray[0][0] = 0x1234;
        TranspColor = 0x4321;
        headers.clear();
        const auto path = folder / "bad file.map";
        Write_Bytes(path, c.bytes);
        try {
            Read(path);
            ADD_FAILURE() << "not refused";
        } catch (const FileError& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find(path.string()), std::string::npos) << message;
            EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        }
        EXPECT_TRUE(headers.empty());
        EXPECT_EQ(PixArray[0][0], 0x1234);
        EXPECT_EQ(TranspColor, 0x4321);
    }
}

TEST_F(MapFileTest, MissingFileNamesTheFileAndReason)
{
    try {
        Read(folder / "none.map");
        FAIL() << "not refused";
    } catch (const FileError& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find((folder / "none.map").string()), std::string::npos);
        EXPECT_NE(message.find("No such file or directory"), std::string::npos) << message;
    }
}

// Places where the map cannot be written: the earlier map, if any, stays as it
// was and no temporary is left behind.
TEST_F(MapFileTest, FailedWriteKeepsEarlierFileAndLeavesNoTemporary)
{
    // plain serves as a parent that is no folder; inside shows whether a refused save disturbed
    // the folder's contents.
    Write_Bytes(folder / "plain", {0x42});
    std::filesystem::create_directory(folder / "folder.map");
    Write_Bytes(folder / "folder.map" / "inside", {0x43});
    struct Case {
        const char* name;
        std::filesystem::path target;
        const char* reason;
    } cases[] = {
    // The system's own words, which differ between the platforms.
#ifdef _WIN32
        {"parent is a regular file", folder / "plain" / "a.map", "No such file or directory"},
        {"parent is missing", folder / "missing" / "a.map", "No such file or directory"},
        {"target is a folder", folder / "folder.map", "is a folder"},
#else
        {"parent is a regular file", folder / "plain" / "a.map", "Not a directory"},
        {"parent is missing", folder / "missing" / "a.map", "No such file or directory"},
        {"target is a folder", folder / "folder.map", "is a folder"},
#endif
    };
    PixArray[0][0] = 0xFFFF;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            Write_Map(c.target, 1, 1);
            ADD_FAILURE() << "not refused";
        } catch (const FileError& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find(c.target.string()), std::string::npos) << message;
            EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        }
        // The names also show that the missing parent was not created.
        EXPECT_EQ(folder.Names(), (std::vector<std::string>{"folder.map", "plain"}));
        EXPECT_EQ(Read_Bytes(folder / "plain"), Bytes{0x42});
        EXPECT_EQ(Read_Bytes(folder / "folder.map" / "inside"), Bytes{0x43});
    }
}

}  // namespace
