/*
 * Copies pixels between row-major XRGB words and the column-major PixArray. Both transfers check
 * the size before touching either buffer, then take tiles from For_Tiles and walk each tile column
 * by column, moving down the canvas by wordsPerLine, which counts 32-bit words, not bytes.
 */
#include "ImageTransfer.h"

#include "ColourCodecs.h"
#include "WorkingImage.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace {

constexpr int TileSide = 64;

void Check_Size(int width, int height)
{
    if (width < 0 || height < 0 || width > MaxImageSide || height > MaxImageSide)
        throw std::invalid_argument("image size " + std::to_string(width) + " x " +
                                    std::to_string(height) + " is outside the working image");
}

// Calls tile(x0, x1, y0, y1) for every tile of the image, row of tiles by row
// (from column left to column right).
template <typename TileFn> void For_Tiles(int left, int right, int height, TileFn tile)
{
    // Edge tiles are cut short: a height of 150 gives rows 0-64, 64-128 and 128-150. A zero side
    // makes no calls.
    for (int y0 = 0; y0 < height; y0 += TileSide) {
        const int y1 = std::min(y0 + TileSide, height);
        for (int x0 = left; x0 < right; x0 += TileSide)
            tile(x0, std::min(x0 + TileSide, right), y0, y1);
    }
}

}  // namespace

void Pack_Xrgb_Image(const XrgbCanvas& canvas, int width, int height)
{
    Check_Size(width, height);
    For_Tiles(0, width, height, [&](int x0, int x1, int y0, int y1) {
        for (int x = x0; x < x1; ++x) {
            std::uint16_t* column = PixArray[x];
            std::uint32_t* source = canvas.pixels + y0 * canvas.wordsPerLine + x;
            for (int y = y0; y < y1; ++y, source += canvas.wordsPerLine) {
                // Packed before the word is overwritten. Both steps drop the same low bits, so
                // expanding the cell later gives the same word: 0x00FFFFFF packs to 0xFFFF and
                // shows as 0xFFF8FCF8.
                column[y] = xrgb32_to_rgb565(*source);
                *source = reduce_xrgb32(*source);
            }
        }
    });
}

void Expand_To_Xrgb_Image(const XrgbCanvas& canvas, int width, int height)
{
    Check_Size(width, height);
    For_Tiles(0, width, height, [&](int x0, int x1, int y0, int y1) {
        for (int x = x0; x < x1; ++x) {
            const std::uint16_t* column = PixArray[x];
            std::uint32_t* target = canvas.pixels + y0 * canvas.wordsPerLine + x;
            for (int y = y0; y < y1; ++y, target += canvas.wordsPerLine)
                *target = rgb565_to_xrgb32(column[y]);
        }
    });
}
