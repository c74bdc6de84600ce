// The structure checks on hand-written bytes: what each accepts as whole, what
// it refuses and the size it reads.

#include "PictureCheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// An 8-bit BMP of 4 x 2 pixels with a 2-entry palette and the given compression.
Bytes Bmp8(std::uint8_t compression, const Bytes& pixels)
{
    // Pixels start at offset 62, after both headers and the palette, and four one-byte pixels fill
    // a row without padding, so the whole picture takes eight pixel bytes. The file size field
    // stays zero.
    const Bytes fileHeader = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 14 + 40 + 8, 0, 0, 0};
    const Bytes info = {40, 0, 0, 0, 4, 0, 0, 0, 2, 0, 0, 0, 1, 0, 8, 0, compression, 0, 0, 0,
                        0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0};
    const Bytes palette = {0, 0, 0, 0, 255, 255, 255, 0};
    return Cat({fileHeader, info, palette, pixels});
}

// A 2 x 2 GIF with a 4-colour table and the given LZW bytes (2-bit minimum code size).
Bytes Gif(const Bytes& lzw, bool terminated = true)
{
    const Bytes screen = {'G', 'I', 'F', '8', '9', 'a', 2, 0, 2, 0, 0x91, 0, 0};
    const Bytes colourTable(12, 0x80);
    // The codes go into one sub-block whose length is a single byte, so lzw may hold at most 255
    // bytes. Unterminated pictures lack both the closing zero block and the trailer.
    const Bytes frame = {0x2C, 0, 0, 0, 0, 2, 0, 2, 0, 0, 2, std::uint8_t(lzw.size())};
    return Cat({screen, colourTable, frame, lzw, terminated ? Bytes{0, ';'} : Bytes{}});
}

// What Check_Picture should report. Reason is empty for a whole picture, and both sides are -1
// when the bytes stop before the size can be read.
struct Case {
    const char* name;
    Bytes bytes;
    bool whole;
    std::string reason;
    long long width, height;
};

// The second clear in fourPixels keeps codes three bits wide: without it the third pixel would
// fill the eight-entry table and widen the next code to four.
TEST(PictureCheck, WholeAndCutPicturesOfEachKind)
{
    // LZW, 3-bit codes: clear 4, pixels 0 1, clear, pixels 2 3, end 5.
    const Bytes fourPixels = {0x44, 0xA8, 0x15};
    const Bytes twoPixels = {0x44, 0x0A};  // clear 4, 0, 1, end 5
    // The cut at 20 bytes falls inside the width, which occupies bytes 18 to 21.
    const Bytes bmpHeader = Bmp8(0, {});
    // In the RLE8 rows, 4 1 is a run of four pixels of index 1, 0 0 ends a line, 0 1 ends the
    // bitmap and 0 4 introduces four literal indices. 0x3C decodes to clear, then 7, a code with
    // no entry yet.
    const Case cases[] = {
        {"bmp, all rows", Bmp8(0, Bytes(8, 1)), true, "", 4, 2},
        {"bmp, one row", Bmp8(0, Bytes(4, 1)), false, "its data ends early", 4, 2},
        {"bmp, cut in its header", Bytes(bmpHeader.begin(), bmpHeader.begin() + 20), false, "its data ends early", -1, -1},
        {"bmp rle8, ends with end of bitmap", Bmp8(1, {4, 1, 0, 0, 4, 0, 0, 1}), true, "", 4, 2},
        {"bmp rle8, absolute run then end", Bmp8(1, {0, 4, 1, 0, 1, 0, 0, 0, 4, 1, 0, 1}), true, "", 4, 2},
        {"bmp rle8, no end of bitmap", Bmp8(1, {4, 1, 0, 0, 4, 1}), false, "its data ends early", 4, 2},
        {"gif, every pixel", Gif(fourPixels), true, "", 2, 2},
        {"gif, two pixels of four", Gif(twoPixels), false, "its data ends early", 2, 2},
        {"gif, blocks not terminated", Gif(fourPixels, false), false, "its data ends early", 2, 2},
        {"gif, code outside the table", Gif({0x3C}), false, "its data is damaged", 2, 2},
        {"gif, trailer before any image", {'G', 'I', 'F', '8', '7', 'a', 9, 0, 8, 0, 0, 0, 0, ';'}, false,
         "it holds no image", 9, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PictureCheck check = Check_Picture(c.bytes.data(), c.bytes.size(), c.bytes.size());
        EXPECT_EQ(check.Whole, c.whole);
        EXPECT_EQ(check.Reason, c.reason);
        EXPECT_EQ(check.Width, c.width);
        EXPECT_EQ(check.Height, c.height);
    }
}

// Given only a file's first bytes, a BMP is checked against the file's length;
// a check that needs more says so.
TEST(PictureCheck, StartOfAFileIsEnoughForUncompressedBmpsOnly)
{
    const Bytes whole = Bmp8(0, Bytes(8, 1));
    const Bytes rle = Bmp8(1, {4, 1, 0, 0, 4, 0, 0, 1});
    const Bytes gif = Gif({0x44, 0xA8, 0x15});
    // 62 bytes, so no pixel is handed over. The uncompressed picture needs 62 + 8 = 70, and a file
    // length of 69 is enough to call it cut.
    const std::size_t header = 14 + 40 + 8;
    const PictureCheck complete = Check_Picture(whole.data(), header, whole.size());
    EXPECT_TRUE(complete.Whole);
    EXPECT_FALSE(complete.NeedsWholeFile);
    const PictureCheck cut = Check_Picture(whole.data(), header, whole.size() - 1);
    EXPECT_FALSE(cut.Whole);
    EXPECT_EQ(cut.Reason, "its data ends early");
    EXPECT_TRUE(Check_Picture(rle.data(), header, rle.size()).NeedsWholeFile);
    EXPECT_TRUE(Check_Picture(gif.data(), 20, gif.size()).NeedsWholeFile);
    EXPECT_FALSE(Check_Picture(gif.data(), gif.size(), gif.size()).NeedsWholeFile);
}

TEST(PictureCheck, PngColourKeyIsMarkedOnlyForGrayAndTruecolour)
{
    auto png = [](std::uint8_t colourType) {
        Bytes bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        const Bytes ihdr = {0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 3, 0, 0, 0, 2, 8, colourType, 0, 0, 0,
                            0, 0, 0, 0};
        // Signature 8 and IHDR 25 bytes put tRNS at offset 33; its length, type, two data bytes
        // and CRC make 14. The CRC fields are zero and there is no IDAT, so Whole here depends on
        // neither.
        const Bytes trns = {0, 0, 0, 2, 't', 'R', 'N', 'S', 0, 7, 0, 0, 0, 0};
        const Bytes iend = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0, 0, 0, 0};
        return Cat({bytes, ihdr, trns, iend});
    };
    // Types 0 and 2 are gray and truecolour, 3 is palette and 6 is truecolour with alpha.
    for (const auto& [colourType, dropped] : {std::pair{0, true}, {2, true}, {3, false}, {6, false}}) {
        SCOPED_TRACE(colourType);
        const Bytes bytes = png(std::uint8_t(colourType));
        const PictureCheck check = Check_Png(bytes.data(), bytes.size());
        EXPECT_TRUE(check.Whole) << check.Reason;
        EXPECT_EQ(check.Width, 3);
        EXPECT_EQ(check.Height, 2);
        EXPECT_EQ(check.DropOffset, dropped ? 33u : 0u);
        EXPECT_EQ(check.DropLength, dropped ? 14u : 0u);
    }
}

TEST(PictureCheck, KindIsTakenFromTheContent)
{
    const Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xE0}, text = {'h', 'e', 'l', 'l', 'o'};
    EXPECT_EQ(Sniff_Picture(jpeg.data(), jpeg.size()), PictureKind::Jpeg);
    EXPECT_EQ(Sniff_Picture(text.data(), text.size()), PictureKind::Unknown);
    // The length decides, not the pointer: no bytes give Unknown.
    EXPECT_EQ(Sniff_Picture(text.data(), 0), PictureKind::Unknown);
}

}  // namespace
