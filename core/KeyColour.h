#pragma once
// The colour a key was taken from. Reduction to RGB565 merges up to 256
// colours into one cell, so a key picked on a magenta background (255, 0,
// 255) also takes every pixel that reduces to the same cell, such as an
// anti-aliased edge of (250, 2, 251): holes in the sprite that the user did
// not pick. These count those pixels apart.

#include "ColourCodecs.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The key is the cell this colour reduces to.
struct KeyColour {
    std::uint32_t Rgb = 0;  // 0xRRGGBB: the colour picked or named for the key
};

inline constexpr KeyColour Key_Colour_Of(std::uint32_t xrgb)
{
    return {xrgb & 0xFFFFFFu};
}

// The bits of a pixel that its cell drops (red's and blue's low three,
// green's low two) in one byte: with the cell, the pixel's whole colour.
constexpr std::uint8_t dropped_bits(std::uint32_t xrgb)
{
    return static_cast<std::uint8_t>(((xrgb >> 11) & 0xE0) | ((xrgb >> 5) & 0x18) | (xrgb & 0x07));
}

// Of width XRGB pixels, how many reduce to the key's cell with another colour.
std::size_t Count_Other_Colours_On_Key(const std::uint32_t* pixels, int width, KeyColour key);

// The dropped bits of width XRGB pixels, into out.
void Keep_Dropped_Bits(const std::uint32_t* pixels, int width, std::uint8_t* out);

// Of width cells (their XRGB expansions) and their pixels' dropped bits, how
// many are the key's cell with dropped bits other than the key's.
std::size_t Count_Other_Colours_On_Key(const std::uint32_t* cells, const std::uint8_t* dropped,
                                       int width, std::uint16_t key, std::uint8_t keyDropped);

// What a count of them adds to a transparent count: "37 of them were other
// colours in the picture".
std::string Other_Colours_Text(std::size_t count);
