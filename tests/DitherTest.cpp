// Error diffusion to the colours a map holds: a gradient keeps its shades
// without bands or darkening, and the key stays exact both ways. The same
// tests run on Linux and, cross-built, under Wine.

#include "ColourCodecs.h"
#include "Dither.h"
#include "MapFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// The grey a map shows for a pixel: its map word decoded, then expanded.
int Shown_Grey(std::uint32_t pixel, MapKey key)
{
    const std::vector<std::uint8_t> word = Map_Pixel_Bytes(XrgbCanvas{&pixel, 1}, 1, 1, key);
    const std::uint16_t cell = argb1555_to_rgb565(std::uint16_t(word[0] | word[1] << 8));
    return GetGvalue(expand_rgb565(cell));
}

struct Gradient {
    static constexpr int Width = 1024, Height = 64;
    std::vector<std::uint32_t> pixels;
    Gradient() : pixels(std::size_t(Width) * Height)
    {
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x) {
                const std::uint32_t v = std::uint32_t(x * 255 / (Width - 1));
                pixels[std::size_t(y) * Width + std::size_t(x)] = v << 16 | v << 8 | v;
            }
    }
    int Source(int x) const { return int(pixels[std::size_t(x)] & 0xFF); }
    // The mean shown grey of the 8 x 8 block at (bx, by), in levels.
    double Block_Mean(const std::vector<std::uint32_t>& shown, int bx, int by) const
    {
        int sum = 0;
        for (int y = by * 8; y < by * 8 + 8; ++y)
            for (int x = bx * 8; x < bx * 8 + 8; ++x)
                sum += Shown_Grey(shown[std::size_t(y) * Width + std::size_t(x)], std::nullopt);
        return sum / 64.0;
    }
    double Source_Mean(int bx) const
    {
        int sum = 0;
        for (int x = bx * 8; x < bx * 8 + 8; ++x)
            sum += Source(x);
        return sum / 8.0;
    }
};

// The darkest a map shows is 0, the lightest 248 (31 times 8): blocks whose
// source lies above 248 can only come as close as 248.
TEST(Dither, GradientKeepsItsBlockMeansWherePlainReductionDarkens)
{
    const Gradient gradient;
    std::vector<std::uint32_t> dithered = gradient.pixels;
    Dither_To_Map_Colours(XrgbCanvas{dithered.data(), Gradient::Width}, Gradient::Width,
                          Gradient::Height, std::nullopt);
    double worst = 0;
    for (int by = 0; by < Gradient::Height / 8; ++by)
        for (int bx = 0; bx < Gradient::Width / 8; ++bx) {
            const double source = gradient.Source_Mean(bx);
            EXPECT_LT(gradient.Block_Mean(gradient.pixels, bx, by), source)
                << "plain, block " << bx;
            const double mean = gradient.Block_Mean(dithered, bx, by);
            const double reachable = std::min(source, 248.0);
            worst = std::max(worst, std::abs(mean - reachable));
            EXPECT_LE(std::abs(mean - reachable), 1.0) << "dithered, block " << bx << ", " << by;
        }
    std::printf("dithered block means: within %.3f levels of the source's\n", worst);
}

// Bands: a run of one colour that goes on where the source calls for another.
// Plain reduction keeps each colour for 32 pixels of the row, half of them
// where the source is nearer the next colour; dithering changes colour as
// soon as the source does. Down a column (one source value), a colour other
// than the nearest only comes as scattered dots, not as a streak.
// The longest such stretch along a row, and down a column: pixels whose colour
// is not the one nearest their source (either of two equally near), each the
// colour of the pixel before it.
struct Bands {
    int alongRows = 0, downColumns = 0;
};
Bands Longest_Bands(const Gradient& gradient, const std::vector<std::uint32_t>& shown)
{
    const auto off = [&](int x, int y) {
        const int source = gradient.Source(x);
        const int colour =
            Shown_Grey(shown[std::size_t(y) * Gradient::Width + std::size_t(x)], std::nullopt);
        const int nearest = std::min(248, (source + 4) / 8 * 8);
        return colour != nearest && !(source % 8 == 4 && colour == source - 4);
    };
    const auto same = [&](int x0, int y0, int x1, int y1) {
        return (shown[std::size_t(y0) * Gradient::Width + std::size_t(x0)] & 0xF8F8F8) ==
               (shown[std::size_t(y1) * Gradient::Width + std::size_t(x1)] & 0xF8F8F8);
    };
    Bands longest;
    for (int y = 0; y < Gradient::Height; ++y)
        for (int x = 0, run = 0; x < Gradient::Width && gradient.Source(x) <= 248; ++x) {
            run = off(x, y) ? (x > 0 && same(x - 1, y, x, y) ? run + 1 : 1) : 0;
            longest.alongRows = std::max(longest.alongRows, run);
        }
    for (int x = 0; x < Gradient::Width && gradient.Source(x) <= 248; ++x)
        for (int y = 0, run = 0; y < Gradient::Height; ++y) {
            run = off(x, y) ? (y > 0 && same(x, y - 1, x, y) ? run + 1 : 1) : 0;
            longest.downColumns = std::max(longest.downColumns, run);
        }
    return longest;
}

TEST(Dither, GradientHasNoBandsAlongRowsOrColumns)
{
    const Gradient gradient;
    std::vector<std::uint32_t> dithered = gradient.pixels;
    Dither_To_Map_Colours(XrgbCanvas{dithered.data(), Gradient::Width}, Gradient::Width,
                          Gradient::Height, std::nullopt);
    const Bands plain = Longest_Bands(gradient, gradient.pixels);
    const Bands bands = Longest_Bands(gradient, dithered);
    std::printf("longest band: plain %d along a row, %d down a column; dithered %d and %d\n",
                plain.alongRows, plain.downColumns, bands.alongRows, bands.downColumns);
    EXPECT_GE(plain.alongRows, 12);
    EXPECT_EQ(plain.downColumns, Gradient::Height);
    EXPECT_LE(bands.alongRows, 3);
    EXPECT_LE(bands.downColumns, 8);
}

// A key of the colours a map holds exactly, and pixels all around it: those
// whose plain reduction is the key, those one step from it in each channel,
// and shades between that dithering could carry onto it.
TEST(Dither, ExactlyThePixelsThatReduceToTheKeyAreTransparent)
{
    const std::uint32_t keyColour = 0x408040;  // (64, 128, 64)
    const std::uint16_t key = xrgb32_to_rgb565(keyColour);
    std::vector<std::uint32_t> pixels;
    for (int i = 0; i < 64 * 64; ++i) {
        const int kind = (i * 7 + i / 64) % 6;
        const int r = 64 + (kind == 1 ? 8 : kind == 4 ? -4 : kind == 5 ? (i % 5) - 2 : 0);
        const int g = 128 + (kind == 2 ? -8 : kind == 4 ? 3 : 0);
        const int b = 64 + (kind == 3 ? 8 : kind == 0 ? i % 8 : 0);
        pixels.push_back(std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | std::uint32_t(b));
    }
    std::vector<bool> reducesToKey;
    for (const std::uint32_t pixel : pixels)
        reducesToKey.push_back(xrgb32_to_rgb565(pixel) == key);
    ASSERT_GT(std::count(reducesToKey.begin(), reducesToKey.end(), true), 100);
    ASSERT_GT(std::count(reducesToKey.begin(), reducesToKey.end(), false), 100);

    std::vector<std::uint32_t> dithered = pixels;
    Dither_To_Map_Colours(XrgbCanvas{dithered.data(), 64}, 64, 64, key);
    const std::vector<std::uint8_t> map =
        Map_Pixel_Bytes(XrgbCanvas{dithered.data(), 64}, 64, 64, key);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const bool transparent = (map[2 * i + 1] & 0x80) == 0;
        EXPECT_EQ(transparent, reducesToKey[i]) << "pixel " << i << ": " << std::hex << pixels[i];
    }
    // Without the key, the same pixels may well land on its colour.
    std::vector<std::uint32_t> free = pixels;
    Dither_To_Map_Colours(XrgbCanvas{free.data(), 64}, 64, 64, std::nullopt);
    int onKey = 0;
    for (std::size_t i = 0; i < free.size(); ++i)
        onKey += !reducesToKey[i] && xrgb32_to_rgb565(free[i]) == key;
    EXPECT_GT(onKey, 0) << "the test's shades never reach the key: it shows nothing";
}

// The map colours need no more reduction: dithering twice changes nothing,
// and the pixels' plain reduction is the dithered colour.
TEST(Dither, DitheredColoursAreMapColours)
{
    std::vector<std::uint32_t> pixels;
    for (std::uint32_t i = 0; i < 4096; ++i)
        pixels.push_back((i * 2654435761u) & 0xFFFFFF);
    Dither_To_Map_Colours(XrgbCanvas{pixels.data(), 64}, 64, 64, std::nullopt);
    for (const std::uint32_t pixel : pixels)
        EXPECT_EQ(pixel & 0x070707, 0u) << std::hex << pixel;
    std::vector<std::uint32_t> again = pixels;
    Dither_To_Map_Colours(XrgbCanvas{again.data(), 64}, 64, 64, std::nullopt);
    EXPECT_EQ(again, pixels);
}

// A 4 x 3 grey picture worked through by hand: the first row from the left,
// the second from the right, the third from the left, each error spread 7/16
// ahead, 3/16 behind below, 5/16 below and 1/16 ahead below. Swapped weights
// or rows taken in other directions each give other pixels here.
TEST(Dither, SmallGreyPictureGivesTheWorkedOutLevels)
{
    const int source[3][4] = {{20, 12, 6, 17}, {7, 2, 10, 3}, {2, 17, 5, 19}};
    const int expected[3][4] = {{24, 8, 8, 16}, {8, 8, 8, 0}, {0, 16, 8, 16}};
    std::vector<std::uint32_t> pixels;
    for (const auto& row : source)
        for (const int grey : row)
            pixels.push_back(std::uint32_t(grey) * 0x010101u);
    Dither_To_Map_Colours(XrgbCanvas{pixels.data(), 4}, 4, 3, std::nullopt);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            SCOPED_TRACE(testing::Message() << "(" << x << ", " << y << ")");
            EXPECT_EQ(pixels[std::size_t(y * 4 + x)],
                      0xFF000000u | std::uint32_t(expected[y][x]) * 0x010101u);
        }
}

}  // namespace
