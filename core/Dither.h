#pragma once
// Error diffusion to the colours a map holds, for photographs and gradients
// that plain reduction would band and darken.

#include "ImageTransfer.h"
#include "MapFile.h"

#include <cstdint>
#include <vector>

// Replaces each pixel of a picture by a colour a map holds exactly (each 8-bit
// channel a multiple of 8: 5 bits of red, green and blue), spreading each
// pixel's rounding error onto its neighbours not yet done (Floyd and
// Steinberg's weights, rows from the top, every other row from the right, so
// that no direction streaks). The key stays exact: a pixel whose plain
// reduction is the key is left as it is and passes no error on, and no other
// pixel becomes the key (it takes the nearest other colour). Integer
// arithmetic only: the same pixels on every machine.
//
// Row by row, so that a picture decoded from the top need not be held whole.
class MapDitherer {
public:
    MapDitherer(int width, MapKey key);
    // Dithers the next row, from the top down, in place.
    void Dither_Row(std::uint32_t* row);

private:
    template <int Direction> void Dither_Row_Towards(std::uint32_t* row);

    int width_;
    MapKey key_;
    int y_ = 0;
    // Errors in sixteenths of a level, three per column (red, green, blue),
    // for this row and the next, with a column of room at either end.
    std::vector<int> here_, below_;
};

// The whole canvas (0..width-1, 0..height-1), as MapDitherer does row by row.
void Dither_To_Map_Colours(const XrgbCanvas& canvas, int width, int height, MapKey key);
