#include "CanRun.h"
#include "ColourCodecs.h"
#include "KeyColour.h"
#include "MapRowEncoder.h"
#include "WorkingImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

struct ArgbCase {
    const char* name;
    std::uint16_t rgb565;
    std::uint16_t key;
    std::uint16_t argb1555;
};

const ArgbCase EncodeCases[] = {
    {"black equal to key is transparent", 0x0000, 0x0000, 0x0000},
    {"white against black key", 0xFFFF, 0x0000, 0xFFFF},
    {"white equal to key", 0xFFFF, 0xFFFF, 0x7FFF},
    {"lowest green bit alone differs from key", 0x0020, 0x0000, 0x8000},
    {"pure red", 0xF800, 0x0000, 0xFC00},
    {"pure green", 0x07E0, 0x0000, 0x83E0},
    {"pure blue", 0x001F, 0x0000, 0x801F},
    {"key differing only in lowest green bit", 0x07C0, 0x07E0, 0x83E0},
};

TEST(Rgb565ToArgb1555, EncodesListedCases)
{
    for (const ArgbCase& c : EncodeCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rgb565_to_argb1555(c.rgb565, c.key), c.argb1555);
    }
}

struct DecodeCase {
    const char* name;
    std::uint16_t argb1555;
    std::uint16_t rgb565;
    bool setsKey;
};

const DecodeCase DecodeCases[] = {
    {"transparent white", 0x7FFF, 0xFFDF, true},
    {"opaque black", 0x8000, 0x0000, false},
    {"opaque red", 0xFC00, 0xF800, false},
    {"opaque green loses its lowest bit", 0x83E0, 0x07C0, false},
    {"transparent blue", 0x001F, 0x001F, true},
};

TEST(Argb1555ToRgb565, DecodesTheColourAndTellsTransparency)
{
    for (const DecodeCase& c : DecodeCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(argb1555_to_rgb565(c.argb1555), c.rgb565);
        EXPECT_EQ(argb1555_is_transparent(c.argb1555), c.setsKey);
    }
}

TEST(Argb1555ToRgb565, EveryOpaqueValueSurvivesRoundTrip)
{
    // 0x0020 is never produced by the decoder (lowest green bit 0), so it matches no colour.
    const std::uint16_t unmatchedKey = 0x0020;
    for (std::uint32_t a = 0x8000; a <= 0xFFFF; ++a) {
        const std::uint16_t rgb = argb1555_to_rgb565(static_cast<std::uint16_t>(a));
        ASSERT_EQ(rgb565_to_argb1555(rgb, unmatchedKey), a) << std::hex << a;
    }
}

TEST(Argb1555ToRgb565, OpaquePixelEqualToKeyIsWrittenBackTransparent)
{
    const std::uint16_t cell = argb1555_to_rgb565(0xFC00);
    EXPECT_EQ(rgb565_to_argb1555(cell, 0xF800), 0x7C00);
}

TEST(ChannelAccessors, TakeRedGreenBlueFromTheirBytes)
{
    EXPECT_EQ(GetRvalue(0xFF332211u), 0x11);
    EXPECT_EQ(GetGvalue(0xFF332211u), 0x22);
    EXPECT_EQ(GetBvalue(0xFF332211u), 0x33);
}

struct PackCase {
    const char* name;
    std::uint8_t r, g, b;
    std::uint16_t rgb565;
};

const PackCase PackCases[] = {
    {"white", 255, 255, 255, 0xFFFF},
    {"below every step truncates to black", 7, 3, 7, 0x0000},
    {"one step of each channel", 8, 4, 8, 0x0821},
    {"248 252 248 is white", 248, 252, 248, 0xFFFF},
    {"red only", 0xF8, 0, 0, 0xF800},
    {"green only", 0, 0xFC, 0, 0x07E0},
    {"blue only", 0, 0, 0xF8, 0x001F},
};

TEST(PackRgb565, TruncatesEachChannel)
{
    for (const PackCase& c : PackCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pack_rgb565(c.r, c.g, c.b), c.rgb565);
    }
}

TEST(ExpandRgb565, LeavesLowBitsZero)
{
    EXPECT_EQ(expand_rgb565(0xFFFF), 0x00F8FCF8u);  // red 248, green 252, blue 248
    EXPECT_EQ(expand_rgb565(0xF800), 0x000000F8u);
    EXPECT_EQ(expand_rgb565(0x07E0), 0x0000FC00u);
    EXPECT_EQ(expand_rgb565(0x001F), 0x00F80000u);
    EXPECT_EQ(expand_rgb565(0x0821), 0x00080408u);
}

TEST(ExpandRgb565, PackOfExpansionGivesEveryValueBack)
{
    for (std::uint32_t p = 0; p <= 0xFFFF; ++p) {
        const std::uint32_t colour = expand_rgb565(static_cast<std::uint16_t>(p));
        ASSERT_EQ(pack_rgb565(GetRvalue(colour), GetGvalue(colour), GetBvalue(colour)), p);
    }
}

// The XRGB word forms used on bulk pixels agree with the channel forms.
TEST(XrgbWords, AgreeWithChannelCodecsForEveryColour)
{
    for (std::uint32_t rgb = 0; rgb <= 0xFFFFFF; ++rgb) {
        const std::uint8_t r = rgb >> 16, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
        const std::uint32_t word = 0x5A000000u | rgb;  // any alpha byte is ignored
        const std::uint16_t packed = pack_rgb565(r, g, b);
        ASSERT_EQ(xrgb32_to_rgb565(word), packed) << std::hex << rgb;
        ASSERT_EQ(reduce_xrgb32(word), rgb565_to_xrgb32(packed)) << std::hex << rgb;
    }
}

TEST(XrgbWords, ExpansionIsOpaqueWithSwappedChannelOrder)
{
    EXPECT_EQ(rgb565_to_xrgb32(0xFFFF), 0xFFF8FCF8u);
    EXPECT_EQ(rgb565_to_xrgb32(0xF800), 0xFFF80000u);
    EXPECT_EQ(rgb565_to_xrgb32(0x001F), 0xFF0000F8u);
    EXPECT_EQ(rgb565_to_xrgb32(0x0000), 0xFF000000u);
}

}  // namespace

// The row encoder's AVX2 code gives the plain code's bytes for every colour a
// pixel can have (all 2^24, in rows of odd lengths so that every tail of a
// vector loop is met), with no key, with a key, and with a key no pixel has.
TEST(MapRowEncoderTest, Avx2CodeGivesThePlainCodesBytesForEveryColour)
{
    std::vector<std::uint32_t> pixels(1u << 24);
    for (std::uint32_t colour = 0; colour < pixels.size(); ++colour)
        pixels[colour] = colour | 0xFF000000u;
    std::vector<std::uint8_t> plain(2 * pixels.size()), avx2(2 * pixels.size());
    for (const MapKey key : {MapKey(), MapKey(0xF81F), MapKey(0x0000), MapKey(0x07E1)}) {
        for (std::size_t at = 0, row = 1; at < pixels.size(); at += row, row = row % 997 + 2) {
            const int width = int(std::min(row, pixels.size() - at));
            Encode_Pixel_Row_Plain(plain.data() + 2 * at, pixels.data() + at, width, key);
            if (!Encode_Pixel_Row_Avx2(avx2.data() + 2 * at, pixels.data() + at, width, key))
                SKIP_WHERE_IT_CANNOT_RUN("this processor has no AVX2");
        }
        ASSERT_TRUE(plain == avx2) << "key " << (key ? int(*key) : -1);
        // And the plain code as the codecs say, for a few colours.
        for (const std::uint32_t colour : {0x000000u, 0xFF00FFu, 0x123456u, 0xFFFFFFu}) {
            const std::uint16_t cell = xrgb32_to_rgb565(colour);
            const std::uint16_t word =
                key ? rgb565_to_argb1555(cell, *key) : rgb565_to_opaque_argb1555(cell);
            EXPECT_EQ(plain[2 * colour] | plain[2 * colour + 1] << 8, word);
        }
    }
}

// Every colour against keys at the edges of their cells: counted where it
// reduces to the key's cell and is not the key's own colour, and its dropped
// bits with its cell give the colour back.
TEST(KeyColourTest, OtherColoursOnTheKeyAreThoseOfItsCellButItsOwn)
{
    std::vector<std::uint32_t> row(1 << 12);
    for (const std::uint32_t key : {0xFF00FFu, 0x000000u, 0xFFFFFFu, 0x07030Fu, 0xF803F8u}) {
        std::size_t counted = 0, expected = 0, notGivenBack = 0;
        for (std::uint32_t start = 0; start < (1u << 24); start += std::uint32_t(row.size())) {
            for (std::uint32_t i = 0; i < row.size(); ++i) {
                const std::uint32_t colour = start + i;
                row[i] = 0xFF000000u | colour;
                expected += xrgb32_to_rgb565(colour) == xrgb32_to_rgb565(key) && colour != key;
                const std::uint32_t dropped = dropped_bits(colour);
                notGivenBack += ((reduce_xrgb32(colour) & 0xFFFFFFu) | (dropped >> 5) << 16 |
                                 (dropped >> 3 & 3) << 8 | (dropped & 7)) != colour;
            }
            counted += Count_Other_Colours_On_Key(row.data(), int(row.size()), Key_Colour_Of(key));
        }
        EXPECT_EQ(notGivenBack, 0u);
        EXPECT_EQ(counted, expected) << std::hex << key;
        EXPECT_EQ(expected, 255u) << std::hex << key;  // a cell holds 256 colours
    }
}
