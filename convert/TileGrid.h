#pragma once
// --tiles: how a sprite sheet is cut, as sheet editors export them: tiles of
// one size in rows and columns, with spacing between them and a margin around
// them all.

#include <optional>
#include <string>

struct TileGrid {
    int Width = 0, Height = 0;  // each tile's
    int Spacing = 0;            // between two tiles, across and down
    int Margin = 0;             // around all the tiles, on every side
};

// "WxH", "WxH+SPACING" or "WxH+SPACING+MARGIN"; nullopt for anything else.
std::optional<TileGrid> Parse_Tile_Grid(const std::string& text);

// How many tiles a width x height sheet holds across and down. A sheet that
// is not a whole number of them (margins and spacing included) is refused:
// false, with reason giving its numbers.
bool Tiles_In_Sheet(const TileGrid& grid, int width, int height, int& columns, int& rows,
                    std::string& reason);
