#pragma once
// Colour codecs shared by the whole tool. Every function is exact: no rounding,
// no dithering, and the low bits of expanded channels are left zero.
//
// RGB565:          R[15:11] G[10:5] B[4:0]
// ARGB1555:        A[15] R[14:10] G[9:5] B[4:0]   (A = 1 opaque, 0 transparent)
// Platform colour: R[7:0] G[15:8] B[23:16]        (a Format_RGBX8888 pixel read as a
//                                                  little-endian 32-bit word)
// XRGB word:       X[31:24] R[23:16] G[15:8] B[7:0]  (Qt's RGB32/ARGB32 pixel word)

#include <cstdint>

constexpr std::uint8_t GetRvalue(std::uint32_t colour)
{
    return colour & 0xFF;
}
constexpr std::uint8_t GetGvalue(std::uint32_t colour)
{
    return (colour >> 8) & 0xFF;
}
constexpr std::uint8_t GetBvalue(std::uint32_t colour)
{
    return (colour >> 16) & 0xFF;
}

// Packs 8-bit channels into RGB565 by truncation.
constexpr std::uint16_t pack_rgb565(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return static_cast<std::uint16_t>(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | ((b & 0xF8) >> 3));
}

// Expands RGB565 to a platform colour; white 0xFFFF becomes (248, 252, 248).
constexpr std::uint32_t expand_rgb565(std::uint16_t p)
{
    const std::uint32_t r = (p & 0xF800) >> 8;
    const std::uint32_t g = (p & 0x07E0) >> 3;
    const std::uint32_t b = ((p & 0x001F) << 3) & 0xFF;
    return r | (g << 8) | (b << 16);
}

// Packs an XRGB word straight into RGB565; equal to pack_rgb565 of its channels.
constexpr std::uint16_t xrgb32_to_rgb565(std::uint32_t word)
{
    return static_cast<std::uint16_t>(((word >> 8) & 0xF800) | ((word >> 5) & 0x07E0) |
                                      ((word >> 3) & 0x001F));
}

// Expands RGB565 to an opaque XRGB word; the same colour as expand_rgb565.
constexpr std::uint32_t rgb565_to_xrgb32(std::uint16_t p)
{
    return 0xFF000000u | (std::uint32_t(p & 0xF800) << 8) | (std::uint32_t(p & 0x07E0) << 5) |
           (std::uint32_t(p & 0x001F) << 3);
}

// Drops each channel's bits that RGB565 cannot hold and makes the word opaque:
// the display colour of a freshly packed XRGB pixel.
constexpr std::uint32_t reduce_xrgb32(std::uint32_t word)
{
    return (word & 0x00F8FCF8u) | 0xFF000000u;
}

// Encodes a cell for the map file; only a cell equal to the key in all 16 bits
// is transparent. The lowest green bit is dropped.
constexpr std::uint16_t rgb565_to_argb1555(std::uint16_t p, std::uint16_t key)
{
    const auto colour = static_cast<std::uint16_t>(((p & 0xFFC0) >> 1) | (p & 0x001F));
    return p == key ? colour : static_cast<std::uint16_t>(colour | 0x8000);
}

// The nearest cell that a map tells apart from key: one step of the map's
// five green bits (the cell's lowest green bit is not in the map, so a step
// of it would be the key again).
constexpr std::uint16_t cell_apart_from_key(std::uint16_t key)
{
    const int green = (key >> 6) & 0x1F;
    const int other = green < 0x1F ? green + 1 : green - 1;
    return static_cast<std::uint16_t>((key & ~0x07C0) | (other << 6));
}

// Encodes a cell for a map without a key: always opaque.
constexpr std::uint16_t rgb565_to_opaque_argb1555(std::uint16_t p)
{
    return static_cast<std::uint16_t>(((p & 0xFFC0) >> 1) | (p & 0x001F) | 0x8000);
}

// Decodes a map pixel: its colour as RGB565 (lowest green bit 0), without its
// alpha. Whether it is transparent is argb1555_is_transparent's to say.
constexpr std::uint16_t argb1555_to_rgb565(std::uint16_t a)
{
    return static_cast<std::uint16_t>(((a & 0x7FE0) << 1) | (a & 0x001F));
}

constexpr bool argb1555_is_transparent(std::uint16_t a)
{
    return (a & 0x8000) == 0;
}
