// Scaling a picture down to fit the board's screen: the size kept in
// proportion and never larger, and the key exact (no key colour averaged into
// a sprite's edge, no mean that turns into the key). The same tests run on
// Linux and, cross-built, under Wine.

#include "ColourCodecs.h"
#include "Fitting.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace {

constexpr std::uint32_t Magenta = 0xFF00FF, Red = 0xFF0000, Blue = 0x0000FF, White = 0xFFFFFF,
                        Black = 0x000000;

// Fits rows (all one length) into size and returns the result row by row.
std::vector<std::uint32_t> Fit(std::vector<std::uint32_t> rows, int width, FitSize size,
                               FitFilter filter, MapKey key)
{
    const int height = int(rows.size()) / width;
    std::vector<std::uint32_t> out(std::size_t(size.Width) * size.Height, 0xDEADBEEF);
    Fit_Pixels({rows.data(), width}, width, height, {out.data(), size.Width}, size, filter, key);
    return out;
}

TEST(FittingTest, SizeKeepsProportionsAndNeverGrows)
{
    const struct {
        int width, height;
        FitSize box, expected;
    } cases[] = {
        {4224, 3168, {480, 272}, {363, 272}},  // a camera's photo, height-bound
        {960, 544, {480, 272}, {480, 272}},    // the screen's own proportions
        {1000, 10, {480, 272}, {480, 5}},      // width-bound, 4.8 rounded
        {5000, 1, {10, 10}, {10, 1}},          // never below one pixel
        {100, 50, {480, 272}, {100, 50}},      // fits already: unchanged
        {480, 273, {480, 272}, {478, 272}},    // one row too many
        {0, 0, {480, 272}, {0, 0}},
    };
    for (const auto& c : cases) {
        const FitSize size = Fitted_Size(c.width, c.height, c.box);
        EXPECT_EQ(size.Width, c.expected.Width) << c.width << " x " << c.height;
        EXPECT_EQ(size.Height, c.expected.Height) << c.width << " x " << c.height;
    }
}

TEST(FittingTest, AreaKeepsTheKeyOutOfEveryMean)
{
    const std::uint16_t key = xrgb32_to_rgb565(Magenta);
    // 4 x 2 to 2 x 1: two 2 x 2 blocks. The left one is three quarters key and
    // becomes the key, the mean of its key's pixels; the right one is half
    // key: its mean is that of blue and white alone, not pulled towards magenta.
    const std::vector<std::uint32_t> sprite = {Magenta, Magenta, Magenta, Blue,  //
                                               Magenta, Red,     White,   Magenta};
    EXPECT_EQ(Fit(sprite, 4, {2, 1}, FitFilter::Area, key),
              (std::vector<std::uint32_t>{Magenta, 0x8080FF}));
    // Colours that only reduce to the key keep it, their mean told from it.
    EXPECT_EQ(Fit({Magenta, 0xFA02FB, 0xF803F8, Red}, 2, {1, 1}, FitFilter::Area, key),
              (std::vector<std::uint32_t>{0xFB02FB}));
    // Without a key every pixel counts.
    EXPECT_EQ(Fit(sprite, 4, {2, 1}, FitFilter::Area, std::nullopt),
              (std::vector<std::uint32_t>{0xFF00BF, 0xBF40FF}));
    // A key that no pixel has changes nothing.
    EXPECT_EQ(
        Fit({Black, White, Red, Blue}, 2, {1, 1}, FitFilter::Area, xrgb32_to_rgb565(0x00FF00)),
        (std::vector<std::uint32_t>{0x804080}));
}

TEST(FittingTest, AMeanThatWouldBeTheKeyIsMovedOffItInTheMapsOwnBits)
{
    // What a map holds of a cell, alpha aside.
    auto mapped = [](std::uint32_t pixel) {
        return rgb565_to_argb1555(xrgb32_to_rgb565(pixel), 0) & 0x7FFF;
    };
    // Neither pixel is the key 0x8010 (#808080's red and blue, no green), but
    // their mean is: it takes the next green the map keeps instead.
    const std::uint16_t key = xrgb32_to_rgb565(0x800080);
    ASSERT_NE(xrgb32_to_rgb565(0x780088), key);
    ASSERT_NE(xrgb32_to_rgb565(0x880078), key);
    const std::vector<std::uint32_t> fitted =
        Fit({0x780088, 0x880078}, 2, {1, 1}, FitFilter::Area, key);
    EXPECT_EQ(fitted, (std::vector<std::uint32_t>{rgb565_to_xrgb32(std::uint16_t(key | 1 << 6))}));
    EXPECT_NE(mapped(fitted[0]), mapped(rgb565_to_xrgb32(key)));
    // The green at the top of its range steps down instead.
    const std::uint16_t green = xrgb32_to_rgb565(0x00FF00);
    const std::vector<std::uint32_t> top =
        Fit({0x00F800, 0x08FF00}, 2, {1, 1}, FitFilter::Area, green);
    EXPECT_EQ(top, (std::vector<std::uint32_t>{rgb565_to_xrgb32(std::uint16_t(green - (1 << 6)))}));
    EXPECT_NE(mapped(top[0]), mapped(rgb565_to_xrgb32(green)));
    // Magenta, whose cell's lowest green bit is clear: one step of that bit
    // alone would be magenta again in the map.
    const std::uint16_t magenta = xrgb32_to_rgb565(Magenta);
    const std::vector<std::uint32_t> moved =
        Fit({0xF700FF, 0xFF00F7}, 2, {1, 1}, FitFilter::Area, magenta);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_NE(xrgb32_to_rgb565(moved[0]), magenta);
    EXPECT_NE(mapped(moved[0]), mapped(Magenta));
}

TEST(FittingTest, NearestTakesEachBlocksCentrePixel)
{
    // 4 x 4 to 2 x 2: pixels (1, 1), (3, 1), (1, 3), (3, 3), unchanged.
    std::vector<std::uint32_t> picture(16);
    for (int i = 0; i < 16; ++i)
        picture[std::size_t(i)] = std::uint32_t(i * 0x0F0F0F);
    EXPECT_EQ(
        Fit(picture, 4, {2, 2}, FitFilter::Nearest, xrgb32_to_rgb565(0)),
        (std::vector<std::uint32_t>{5 * 0x0F0F0Fu, 7 * 0x0F0F0Fu, 13 * 0x0F0F0Fu, 15 * 0x0F0F0Fu}));
    // 3 x 1 to 2 x 1: blocks [0, 1) and [1, 3); centres 0 and 2.
    EXPECT_EQ(Fit({Red, Magenta, Blue}, 3, {2, 1}, FitFilter::Nearest, std::nullopt),
              (std::vector<std::uint32_t>{Red, Blue}));
}

// A large picture shrunk by an uneven factor: every result pixel is the key
// exactly where most of its block was, and no other is.
TEST(FittingTest, LargeUnevenShrinkLeavesNoKeyFringe)
{
    constexpr int Width = 997, Height = 601;
    const FitSize size = Fitted_Size(Width, Height, {480, 272});
    ASSERT_EQ(size.Width, 451);
    std::vector<std::uint32_t> picture(std::size_t(Width) * Height);
    // A disc of colours that are never magenta on a magenta ground.
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            const int dx = x - Width / 2, dy = y - Height / 2;
            picture[std::size_t(y) * Width + x] =
                dx * dx + dy * dy < 250 * 250 ? std::uint32_t((x * 3) % 256 << 8 | (y % 200))
                                              : Magenta;
        }
    const std::uint16_t key = xrgb32_to_rgb565(Magenta);
    const std::vector<std::uint32_t> fitted = Fit(picture, Width, size, FitFilter::Area, key);
    for (const std::uint32_t pixel : fitted) {
        const bool keyed = xrgb32_to_rgb565(pixel) == key;
        ASSERT_TRUE(keyed ? pixel == Magenta : (pixel >> 16) == 0)
            << std::hex << pixel << ": magenta mixed into the disc";
    }
}

TEST(FitSizeText, WidthByHeightOfOneTo5000PixelsASide)
{
    const struct {
        const char* text;
        std::optional<std::pair<int, int>> size;
    } cases[] = {
        {"480x272", std::pair{480, 272}},
        {"480 x 272", std::pair{480, 272}},
        {"480X272", std::pair{480, 272}},
        {"5000x1", std::pair{5000, 1}},
        {"0x1", std::nullopt},
        {"5001x1", std::nullopt},
        {"480x", std::nullopt},
        {"x272", std::nullopt},
        {" 480x272", std::nullopt},
        {"480x272 ", std::nullopt},
        {"480x272px", std::nullopt},
        {"99999999999999999999x1", std::nullopt},
        {"480*272", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<FitSize> size = Parse_Fit_Size(c.text);
        ASSERT_EQ(size.has_value(), c.size.has_value());
        if (size) {
            EXPECT_EQ(size->Width, c.size->first);
            EXPECT_EQ(size->Height, c.size->second);
        }
    }
}

}  // namespace
