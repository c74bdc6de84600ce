#pragma once
// How the display shows the cells at a zoom: above 1:1 each cell is a square
// of whole screen pixels (no smoothing); below, each screen pixel shows one
// cell of every few (sampling). The display's pixels, the cells and the map
// never change with it: only what reaches the screen.
//
// A zoom is In / Out screen pixels a cell. The steps offered are whole
// multiples and fractions; Fit takes any ratio below 1:1, so that a large
// picture fills the view.

#include "PixelBuffer.h"

#include <cstdint>
#include <optional>
#include <string>

struct Zoom {
    int In = 1;   // screen pixels ...
    int Out = 1;  // ... for this many cells, across and down; in lowest terms,
                  // and Out is 1 above 1:1 (whole screen pixels a cell)

    bool operator==(const Zoom&) const = default;
    // "400 %", "6.25 %", "9.94 %".
    std::string Percent() const;
};

// The zooms offered, from 1/16 to 32 x; Zoom_Step moves along them (from a
// zoom between two, to the next one offered that way).
Zoom Zoom_Step(Zoom zoom, int steps);
// The largest zoom at which cells (width x height) fit in view (width x
// height screen pixels): whole screen pixels a cell, up to 32 x, for a
// sprite; any ratio down to 1/16 for a large picture.
Zoom Zoom_To_Fit(int width, int height, int viewWidth, int viewHeight);

// The screen length of cells at zoom (a partly shown last cell counts).
int Zoomed_Length(int cells, Zoom zoom);
// The cell under screen position at (0 at the display's edge; negative
// before it).
int Cell_At(int at, Zoom zoom);
// The scroll offset that keeps under pointer (screen pixels from the view's
// edge) the point of the picture it showed at scroll when the zoom was from.
int Scroll_Keeping(int scroll, int pointer, Zoom from, Zoom to);

// The key as the display shows it: its cell, and where the picture's colours
// are known (the bits each cell's pixel lost to reduction, a byte a cell, row
// by row), the key's own, so that cells of other colours show apart.
struct ShownKey {
    std::uint16_t Cell = 0;
    const std::uint8_t* DroppedBits = nullptr;
    std::uint8_t KeyDroppedBits = 0;

    bool operator==(const ShownKey&) const = default;
};

// Paints the screen pixels [left, left + width) x [top, top + height) of the
// display at zoom into out (rows of stride words). With key, the cells equal
// to it show as a checkerboard of 8-pixel squares (fixed to the screen
// pixels), for the display only: grey where the picture had the key's own
// colour, pink where it had another that reduces to the same cell. Screen
// pixels beyond the cells are black.
void Render_Display(const PixelBuffer& display, Zoom zoom, std::optional<ShownKey> key, int left,
                    int top, int width, int height, std::uint32_t* out, std::ptrdiff_t stride);
