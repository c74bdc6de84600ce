#pragma once
// Scaling a picture down to fit a screen before it is reduced to a map, with
// the transparent colour kept exact: every pixel of the result is either the
// key or made only of pixels that are not the key, so no key colour is
// averaged into a sprite's edge.

#include "ImageTransfer.h"
#include "MapFile.h"

#include <optional>
#include <string>

enum class FitFilter {
    Area,     // each pixel the mean of the block it covers: photographs
    Nearest,  // each pixel the one at its block's centre: pixel art, sprites
};

struct FitSize {
    int Width = 0;
    int Height = 0;
};

// "480x272" (or "480 x 272"): a box of 1 to 5000 pixels a side; nullopt for
// anything else.
std::optional<FitSize> Parse_Fit_Size(const std::string& text);

// The size a width x height picture takes inside box, scaled down keeping its
// proportions (rounded, at least 1 pixel a side); never scaled up, so a
// picture that fits already keeps its size.
FitSize Fitted_Size(int width, int height, FitSize box);

// Scales the picture's pixels (width x height) into out (size, each side at
// most the picture's). The picture is cut into size.Width x size.Height
// blocks of whole pixels; a pixel is "key" where it reduces to key. With
// Area, a block of which more than half the pixels are key becomes the key;
// any other block becomes the rounded mean of its pixels that are not key,
// moved one step of the map's green where that mean would itself reduce to
// the key.
// With Nearest, each block takes its centre pixel. No key: plain means.
// Integer arithmetic only: the same pixels on every machine.
void Fit_Pixels(const XrgbCanvas& picture, int width, int height, const XrgbCanvas& out,
                FitSize size, FitFilter filter, MapKey key);
