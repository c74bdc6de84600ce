// PNGs that mark a colour transparent with a key (tRNS on grayscale or
// truecolour pictures), loaded through the window's commands: every pixel,
// key or not, arrives as its stored colour.

#include "CommandsFixture.h"

#include <algorithm>
#include <filesystem>

namespace {

using Samples = std::vector<std::vector<std::uint16_t>>;
using Cells = std::vector<std::vector<std::uint16_t>>;

// One picture and what loading it must give. Samples are raw values at the stated depth, so a
// truecolour row holds 12 of them for its 4 pixels, while a row of cells holds 4.
struct KeyedPng {
    const char* name;
    int colourType;  // 0 grayscale, 2 truecolour
    int bitDepth;
    Samples samples;  // 4 x 3 pixels
    // Two bytes a channel, high byte first, at any depth: a 1-bit white is 00 01, and a truecolour
    // key takes six bytes.
    Bytes tRNS;       // the key, as the chunk stores it
    Cells cells;      // expected, from the stored samples
};

// Cells are 5-6-5 colours, worked out by scaling each sample to 8 bits and dropping low bits. A
// 2-bit sample of 1 scales to 85, which gives red 10, green 21 and blue 10, or 0x52AA. Cells of
// the key colour carry its ordinary value: in that same picture the key, 2, is still 0xAD55.
std::vector<KeyedPng> Keyed_Pngs()
{
    return {
        {"grayscale 1-bit, white key",
         0,
         1,
         {{1, 0, 1, 1}, {0, 1, 1, 0}, {1, 1, 0, 1}},
         Bytes{0x00, 0x01},
         {{0xFFFF, 0x0000, 0xFFFF, 0xFFFF},
          {0x0000, 0xFFFF, 0xFFFF, 0x0000},
          {0xFFFF, 0xFFFF, 0x0000, 0xFFFF}}},
        {"grayscale 2-bit",
         0,
         2,
         {{0, 1, 2, 3}, {3, 2, 1, 0}, {2, 2, 3, 1}},
         Bytes{0x00, 0x02},
         {{0x0000, 0x52AA, 0xAD55, 0xFFFF},
          {0xFFFF, 0xAD55, 0x52AA, 0x0000},
          {0xAD55, 0xAD55, 0xFFFF, 0x52AA}}},
        {"grayscale 4-bit",
         0,
         4,
         {{0, 7, 12, 15}, {15, 12, 7, 0}, {7, 7, 12, 3}},
         Bytes{0x00, 0x07},
         {{0x0000, 0x73AE, 0xCE79, 0xFFFF},
          {0xFFFF, 0xCE79, 0x73AE, 0x0000},
          {0x73AE, 0x73AE, 0xCE79, 0x3186}}},
        {"grayscale 8-bit",
         0,
         8,
         {{0x00, 0x40, 0x80, 0xFF}, {0x80, 0x80, 0x13, 0x40}, {0xFF, 0x00, 0x80, 0x13}},
         Bytes{0x00, 0x80},
         {{0x0000, 0x4208, 0x8410, 0xFFFF},
          {0x8410, 0x8410, 0x1082, 0x4208},
          {0xFFFF, 0x0000, 0x8410, 0x1082}}},
        {"grayscale 16-bit",
         0,
         16,
         {{0x0000, 0x8080, 0xFFFF, 0x1234},
          {0x8080, 0x8080, 0xFFFF, 0x0000},
          {0x1234, 0x0000, 0x8080, 0xFFFF}},
         Bytes{0x80, 0x80},
         {{0x0000, 0x8410, 0xFFFF, 0x1082},
          {0x8410, 0x8410, 0xFFFF, 0x0000},
          {0x1082, 0x0000, 0x8410, 0xFFFF}}},
        {"truecolour 8-bit, white key",
         2,
         8,
         {{0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x12, 0x34, 0x56, 0x00, 0x00, 0x00},
          {0x12, 0x34, 0x56, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00},
          {0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x12, 0x34, 0x56}},
         Bytes{0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF},
         {{0xFFFF, 0xF800, 0x11AA, 0x0000},
          {0x11AA, 0xFFFF, 0xFFFF, 0xF800},
          {0x0000, 0xF800, 0xFFFF, 0x11AA}}},
        {"truecolour 16-bit, grey key",
         2,
         16,
         {{0x8080, 0x8080, 0x8080, 0xFFFF, 0x0000, 0x0000, 0x1234, 0x5678, 0x9ABC, 0xFFFF, 0xFFFF,
           0xFFFF},
          {0x1234, 0x5678, 0x9ABC, 0x8080, 0x8080, 0x8080, 0x8080, 0x8080, 0x8080, 0xFFFF, 0x0000,
           0x0000},
          {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0x0000, 0x0000, 0x8080, 0x8080, 0x8080, 0x1234, 0x5678,
           0x9ABC}},
         Bytes{0x80, 0x80, 0x80, 0x80, 0x80, 0x80},
         {{0x8410, 0xF800, 0x12B3, 0xFFFF},
          {0x12B3, 0x8410, 0x8410, 0xF800},
          {0xFFFF, 0xF800, 0x8410, 0x12B3}}},
    };
}

using PngColourKeyTest = CommandsWindowTest;

// Loads each picture four times, plain and interlaced, with and without its key, against one set
// of cells. A key that altered a pixel, or a pass put in the wrong place, would show as a
// difference from the stored samples.
TEST_F(PngColourKeyTest, EveryPixelKeepsItsStoredColour)
{
    for (const KeyedPng& c : Keyed_Pngs()) {
        for (const bool adam7 : {false, true}) {
            for (const bool keyed : {true, false}) {
                SCOPED_TRACE(std::string(c.name) + (adam7 ? ", interlaced" : "") +
                             (keyed ? ", keyed" : ", no key"));
                const std::filesystem::path path = Path("keyed.png");
                Write_Bytes(path, Png_Of_Samples(4, 3, c.colourType, c.bitDepth, adam7, c.samples,
                                                 keyed ? c.tRNS : Bytes()));
                // Errors from an earlier round would otherwise fail this one too.
                dialogs.Errors.clear();
                Load_Image(path);
                EXPECT_TRUE(dialogs.Errors.empty()) << Joined(dialogs.Errors);
                EXPECT_EQ(ImgWidth, 4);
                EXPECT_EQ(ImgHeight, 3);
                // The cells cover just 4 x 3 pixels, so a picture of another size is not compared;
                // the remaining rounds still run.
                if (ImgWidth != 4 || ImgHeight != 3)
                    continue;
                // PixArray is indexed by column first, the expected cells by row first.
                for (int y = 0; y < 3; ++y)
                    for (int x = 0; x < 4; ++x)
                        EXPECT_EQ(PixArray[x][y], c.cells[std::size_t(y)][std::size_t(x)])
                            << "pixel " << x << "," << y;
            }
        }
    }
}

// A keyed PNG too large to be checked from its first bytes gives the same
// cells as the same PNG without its key.
TEST_F(PngColourKeyTest, LargeKeyedPictureKeepsStoredColours)
{
    // Three samples a pixel at 16 bits make 240,000 bytes of pixel data, and noise hardly
    // compresses, so the file stays large.
    Samples samples(200, std::vector<std::uint16_t>(200 * 3));
    std::uint32_t state = 99;
    for (auto& row : samples)
        for (auto& sample : row) {
            // The fixed starting state makes the same picture on each run; the upper 16 bits are
            // used because the low ones repeat in short cycles.
            state = state * 1664525u + 1013904223u;
            sample = std::uint16_t(state >> 16);
        }
    // Set before either file is written, so both hold the same samples and differ in the tRNS
    // chunk alone.
    samples[0][0] = samples[0][1] = samples[0][2] = 0x8080;  // one pixel is the key
    Write_Bytes(Path("plain.png"), Png_Of_Samples(200, 200, 2, 16, false, samples, {}));
    Write_Bytes(Path("keyed.png"), Png_Of_Samples(200, 200, 2, 16, false, samples,
                                                  Bytes{0x80, 0x80, 0x80, 0x80, 0x80, 0x80}));
    // Guards the test's premise: were the file to come out smaller, the comparison below could
    // pass without trying a large picture.
    ASSERT_GT(std::filesystem::file_size(Path("keyed.png")), 128u * 1024u);
    Load_Image(Path("plain.png"));
    ASSERT_TRUE(dialogs.Errors.empty()) << Joined(dialogs.Errors);
    // The second load replaces what PixArray holds, so the first result is copied out, column
    // after column: column x starts at x * 200.
    std::vector<std::uint16_t> plain;
    for (int x = 0; x < 200; ++x)
        plain.insert(plain.end(), PixArray[x], PixArray[x] + 200);
    Load_Image(Path("keyed.png"));
    ASSERT_TRUE(dialogs.Errors.empty()) << Joined(dialogs.Errors);
    // Checks the key pixel by value, since the comparison below would also pass if both loads got
    // it wrong in the same way. A grey of 0x8080 becomes 16, 32, 16 in 5-6-5, or 0x8410.
    EXPECT_EQ(PixArray[0][0], 0x8410);
    for (int x = 0; x < 200; ++x)
        ASSERT_TRUE(std::equal(PixArray[x], PixArray[x] + 200, plain.begin() + x * 200))
            << "column " << x;
}

// A palette PNG's transparency chunk is kept: it never changed stored colours.
TEST_F(PngColourKeyTest, PaletteTransparencyStillKeepsStoredColours)
{
    // White (see-through by the tRNS chunk), red, blue.
    Write_Bytes(Path("palette.png"),
                Png_Encoded(2, 2, 3, 8, {0, 1, 2, 0}, {255, 255, 255, 255, 0, 0, 0, 0, 255}, {0}));
    // The single alpha applies to entry 0, which two opposite corners use; both must still arrive
    // white.
    Load_Image(Path("palette.png"));
    ASSERT_TRUE(dialogs.Errors.empty()) << Joined(dialogs.Errors);
    EXPECT_EQ(PixArray[0][0], 0xFFFF);
    // The first index is x, so this is the red pixel to the right in the top row, and the next
    // line checks the blue one below the first.
    EXPECT_EQ(PixArray[1][0], 0xF800);
    EXPECT_EQ(PixArray[0][1], 0x001F);
    EXPECT_EQ(PixArray[1][1], 0xFFFF);
}

// Chunk layouts that cannot be walked are refused, never read past.
TEST_F(PngColourKeyTest, DamagedChunkLayoutIsRefused)
{
    // Entry 3 of the list is the 8-bit grayscale picture. The depth and colour type given here
    // must match it, so reordering the list means changing this index.
    const Bytes good =
        Png_Of_Samples(4, 3, 0, 8, false, Keyed_Pngs()[3].samples, Bytes{0x00, 0x80});
    Bytes longKey = good;
    // The signature takes 8 bytes and the IHDR chunk 25 (length 4, type 4, data 13, CRC 4), so the
    // next chunk starts at 33. Its length is stored high byte first, and changing the last byte
    // turns 2 into 127.
    longKey[33 + 3] = 0x7F;  // the tRNS chunk's length now runs past the file's end
    Bytes badType = good;
    // The type follows the four length bytes; 0x01 replaces its first letter, and chunk types
    // consist of letters only.
    badType[33 + 4] = 0x01;
    // The last case cuts off 12 bytes, the whole of an IEND chunk: length, type and CRC, with no
    // data between them.
    const struct {
        const char* name;
        Bytes bytes;
        const char* reason;
    } cases[] = {
        {"key chunk too long.png", longKey, "its data ends early"},
        {"chunk type not a name.png", badType, "its data is damaged"},
        {"no IEND.png", Bytes(good.begin(), good.end() - 12), "its data ends early"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write_Bytes(Path(c.name), c.bytes);
        dialogs.Errors.clear();
        Load_Image(Path(c.name));
        EXPECT_EQ(dialogs.Errors.size(), 1u);
        // Without exactly one message there may be nothing to index below, so the next case is
        // taken instead.
        if (dialogs.Errors.size() != 1)
            continue;
        const std::string& error = dialogs.Errors[0];
        // The message has to name the file as the user is shown it and end with the reason.
        EXPECT_NE(error.find(Shown_Path(Path(c.name))), std::string::npos) << error;
        const std::string reason = c.reason;
        // The length is tested first: for a message shorter than the reason the subtraction would
        // wrap round, and compare would throw.
        EXPECT_TRUE(error.size() >= reason.size() &&
                    error.compare(error.size() - reason.size(), reason.size(), reason) == 0)
            << error;
    }
}

}  // namespace
