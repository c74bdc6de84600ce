// A picture's own transparency made its map's key: which pixels become the
// key, which key is chosen, and which opaque pixels move off it.

#include "AlphaKey.h"
#include "ColourCodecs.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

constexpr std::uint32_t Opaque = 0xFF000000u;

// A word's colour in the map: the 15 bits below alpha.
std::uint16_t Map_Colour(std::uint32_t word)
{
    return std::uint16_t(rgb565_to_opaque_argb1555(xrgb32_to_rgb565(word)) & 0x7FFF);
}

struct KeyingCase {
    const char* name;
    std::vector<std::uint32_t> pixels;  // one row
    std::optional<std::uint16_t> wanted;
    std::size_t transparent;
    std::uint16_t key;
    std::size_t moved;
    std::vector<std::uint32_t> after;  // the row afterwards
};

TEST(AlphaKey, TransparentPixelsBecomeTheKeyAndOpaqueOnesStayOffIt)
{
    const std::uint32_t magenta = rgb565_to_xrgb32(0xF81F);
    const std::uint32_t red = Opaque | 0xFF0000;
    // Magenta's map colour with its lowest green bit set: the same in the map.
    const std::uint32_t nearMagenta = Opaque | 0xF804F8;
    const std::uint32_t nextAfterMagenta = rgb565_to_xrgb32(argb1555_to_rgb565(0x7C1F + 1));
    const KeyingCase cases[] = {
        {"NoneTransparentChangesNothing",
         {red, Opaque | 0x123456},
         std::nullopt,
         0,
         0,
         0,
         {red, Opaque | 0x123456}},
        // Below half is transparent, whatever its colour; 128 is opaque and
        // keeps its colour, never blended.
        {"HalfIsTheThreshold",
         {0x7F00FF00u, 0x80123456u, 0x00FFFFFFu},
         std::nullopt,
         2,
         0xF81F,
         0,
         {magenta, 0x80123456u, magenta}},
        {"MagentaTakenTheNextFreeColour",
         {0x00000000u, nearMagenta},
         std::nullopt,
         1,
         argb1555_to_rgb565(0x7C1F + 1),
         0,
         {nextAfterMagenta, nearMagenta}},
        // A given key: its opaque pixels, by the map's bits, move one green
        // step off it; its lowest green bit, not in the map, is dropped.
        {"GivenKeyMovesOpaquePixelsOffIt",
         {0x00000000u, magenta, nearMagenta, red},
         std::uint16_t(0xF83F),
         1,
         0xF81F,
         2,
         {magenta, rgb565_to_xrgb32(0xF85F), rgb565_to_xrgb32(0xF85F), red}},
    };
    for (const KeyingCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint32_t> row = c.pixels;
        const AlphaKeying keying =
            Key_From_Alpha({row.data(), std::ptrdiff_t(row.size())}, int(row.size()), 1, c.wanted);
        EXPECT_EQ(keying.Transparent, c.transparent);
        EXPECT_EQ(keying.Moved, c.moved);
        if (c.transparent > 0) {
            EXPECT_EQ(keying.Key, c.key);
            EXPECT_EQ(keying.KeyChosen, !c.wanted);
        }
        EXPECT_EQ(row, c.after);

        // Row by row, on a key fixed first: the same row and keying where the
        // key is given or the preferred one is free, else left to the whole.
        std::vector<std::uint32_t> streamed = c.pixels;
        RowAlphaKey rows(c.wanted);
        rows.Key_Row(streamed.data(), int(streamed.size()));
        const bool same = c.transparent > 0 && (c.wanted || c.key == PreferredAlphaKey);
        ASSERT_EQ(rows.Same_As_Whole(), same);
        if (same) {
            EXPECT_EQ(streamed, c.after);
            EXPECT_EQ(rows.Keying().Key, keying.Key);
            EXPECT_EQ(rows.Keying().Transparent, keying.Transparent);
            EXPECT_EQ(rows.Keying().Moved, keying.Moved);
        }
    }
}

// A picture that holds every map colour opaque leaves no free key: the
// preferred one is taken, and its pixels move off it.
TEST(AlphaKey, EveryColourTakenMovesThePreferredKeysPixels)
{
    std::vector<std::uint32_t> pixels;
    for (std::uint32_t colour = 0; colour < 0x8000; ++colour)
        pixels.push_back(rgb565_to_xrgb32(argb1555_to_rgb565(std::uint16_t(colour))));
    pixels.push_back(0);  // transparent
    const int width = 128, height = int(pixels.size() + width - 1) / width;
    pixels.resize(std::size_t(width) * height, rgb565_to_xrgb32(0x1234));
    const AlphaKeying keying = Key_From_Alpha({pixels.data(), width}, width, height, std::nullopt);
    EXPECT_EQ(keying.Key, PreferredAlphaKey);
    EXPECT_EQ(keying.Transparent, 1u);
    EXPECT_EQ(keying.Moved, 1u);
    std::size_t keyColoured = 0;
    for (const std::uint32_t word : pixels)
        keyColoured += Map_Colour(word) == Map_Colour(rgb565_to_xrgb32(PreferredAlphaKey));
    EXPECT_EQ(keyColoured, 1u);  // the transparent pixel only
}

}  // namespace
