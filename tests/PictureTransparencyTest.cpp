// The decoders asked for a picture's own transparency: each pixel's alpha
// beside its stored colour, for every kind of transparency a file can mark,
// and none for a file that marks none.

#include "PictureFixtures.h"
#include "PictureReader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct TransparencyCase {
    const char* name;
    Bytes file;
    // Each pixel's alpha, row by row; nullopt: the file marks no transparency.
    std::optional<std::vector<std::uint32_t>> alphas;
};

std::vector<TransparencyCase> Cases()
{
    const Bytes rgb = {255, 0, 0, 0, 255, 0, 9, 9, 9};
    return {
        {"PngRgbaAlphasAsStored",
         Png_Encoded(4, 1, 6, 8, {1, 2, 3, 0, 4, 5, 6, 127, 7, 8, 9, 128, 10, 11, 12, 255}),
         std::vector<std::uint32_t>{0, 127, 128, 255}},
        {"PngGreyAlpha", Png_File(2, 1, 8, 4, {0, 50, 0, 60, 255}),
         std::vector<std::uint32_t>{0, 255}},
        {"PngPaletteTrnsForItsFirstEntries",
         Png_Encoded(3, 1, 3, 8, {0, 1, 2}, {1, 1, 1, 2, 2, 2, 3, 3, 3}, {0, 200}),
         std::vector<std::uint32_t>{0, 200, 255}},
        {"PngRgbTrnsColourKey",
         Png_File(3, 1, 8, 2, Cat({{0}, rgb}), {{"tRNS", {0, 0, 0, 255, 0, 0}}}),
         std::vector<std::uint32_t>{255, 0, 255}},
        // A 16-bit key is matched on all 16 bits: the second pixel differs
        // from it only in a low byte, and both round to the same 8 bits.
        {"PngRgb16TrnsColourKeyOnEveryBit",
         Png_File(2, 1, 16, 2,
                  {0, 0x07, 0xFF, 0x03, 0xFF, 0x07, 0xFF, 0x07, 0xFE, 0x03, 0xFF, 0x07, 0xFF},
                  {{"tRNS", {0x07, 0xFF, 0x03, 0xFF, 0x07, 0xFF}}}),
         std::vector<std::uint32_t>{0, 255}},
        {"PngGreyTrnsColourKey", Png_File(3, 1, 8, 0, {0, 7, 8, 7}, {{"tRNS", {0, 7}}}),
         std::vector<std::uint32_t>{0, 255, 0}},
        {"PngRgbWithout", Png_Encoded(3, 1, 2, 8, rgb), std::nullopt},
        {"GifTransparentIndex", Gif_With_Control(1), std::vector<std::uint32_t>{255, 0, 255}},
        {"GifControlWithoutTransparency", Gif_With_Control(std::nullopt), std::nullopt},
        {"Bmp32PlainAlpha", Bmp32_With_Alpha({0, 255, 128, 10}, false),
         std::vector<std::uint32_t>{0, 255, 128, 10}},
        {"Bmp32BitFieldsAlpha", Bmp32_With_Alpha({255, 0, 0, 99}, true),
         std::vector<std::uint32_t>{255, 0, 0, 99}},
        // A 4-bit alpha scaled as its colours are: 15 is 255, 8 is 136.
        {"Bmp16BitArgb4444AlphaScaled",
         Bmp_With_Fields(3, 1, 16, {0x0F00, 0x00F0, 0x000F, 0xF000},
                         {0x12, 0xF3, 0x12, 0x83, 0x12, 0x03, 0, 0}, true),
         std::vector<std::uint32_t>{255, 136, 0}},
        // Writers with no alpha leave those bits zero: opaque, not invisible.
        {"Bmp32AllZeroIsNoAlpha", Bmp32_With_Alpha({0, 0, 0, 0}, false), std::nullopt},
        {"Bmp24", Bmp_Encoded(3, 1, rgb), std::nullopt},
        {"Jpeg", Jpeg_Encoded(8, 8, 90, Bytes(8 * 8 * 3, 128)), std::nullopt},
    };
}

void PrintTo(const TransparencyCase& c, std::ostream* out)
{
    *out << c.name;
}

class PictureTransparencyTest : public testing::TestWithParam<TransparencyCase> {};

Picture Decoded(const Bytes& file, bool wantTransparency)
{
    PictureSource source(file.data(), file.size());
    return Decode_Picture(source, {}, 5000, wantTransparency);
}

TEST_P(PictureTransparencyTest, AlphasBesideTheStoredColours)
{
    const TransparencyCase& c = GetParam();
    const Picture plain = Decoded(c.file, false);
    const Picture keyed = Decoded(c.file, true);
    EXPECT_FALSE(plain.HasAlpha);
    ASSERT_EQ(keyed.HasAlpha, c.alphas.has_value());
    const std::size_t count = std::size_t(keyed.Width) * std::size_t(keyed.Height);
    std::vector<std::uint32_t> alphas, colours, plainColours;
    for (std::size_t i = 0; i < count; ++i) {
        alphas.push_back(keyed.Pixels.get()[i] >> 24);
        colours.push_back(keyed.Pixels.get()[i] & 0xFFFFFF);
        plainColours.push_back(plain.Pixels.get()[i] & 0xFFFFFF);
    }
    // Never blended: every pixel keeps its stored colour.
    EXPECT_EQ(colours, plainColours);
    if (c.alphas) {
        EXPECT_EQ(alphas, *c.alphas);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, PictureTransparencyTest, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<TransparencyCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
