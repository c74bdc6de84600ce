#pragma once
// Bulk transfers between 32-bit XRGB scanlines (Qt's RGB32/ARGB32 words) and the
// column-major working image. Both walk the image in square tiles so that the
// transpose between rows and columns stays in cache.

#include <cstddef>
#include <cstdint>

// XRGB scanlines: pixel (x, y) is pixels[y * wordsPerLine + x].
struct XrgbCanvas {
    std::uint32_t* pixels = nullptr;
    std::ptrdiff_t wordsPerLine = 0;
};

// Packs the canvas's pixels (0..width-1, 0..height-1) into PixArray[x][y] and
// replaces each by its display colour (the opaque expansion of its cell).
// Throws std::invalid_argument for a size outside 0..MaxImageSide.
void Pack_Xrgb_Image(const XrgbCanvas& canvas, int width, int height);

// Paints the canvas's pixels (0..width-1, 0..height-1) with the expansion of
// PixArray[x][y]. Throws std::invalid_argument for a size outside 0..MaxImageSide.
void Expand_To_Xrgb_Image(const XrgbCanvas& canvas, int width, int height);
