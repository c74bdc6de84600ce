#include "TileGrid.h"

#include "Fitting.h"
#include "WorkingImage.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {

// A spacing or margin: a whole number from 0 to MaxImageSide, all digits;
// nullopt otherwise.
std::optional<int> Gap_Number(const std::string& text)
{
    if (text.empty() || text.size() > 4)
        return std::nullopt;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > MaxImageSide)
        return std::nullopt;
    return value;
}

// The tiles of size (with spacing between) that fit along length after the
// two margins; 0 where not even one does.
int Tiles_Along(int length, int size, int spacing, int margin)
{
    const long long room = (long long)length - 2LL * margin + spacing;
    return room < size + spacing ? 0 : int(room / (size + spacing));
}

// The pixels that count tiles take along one side, margins and spacing included.
long long Length_Of(int count, int size, int spacing, int margin)
{
    return 2LL * margin + (long long)count * size + (long long)std::max(count - 1, 0) * spacing;
}

}  // namespace

std::optional<TileGrid> Parse_Tile_Grid(const std::string& text)
{
    std::vector<std::string> parts(1);
    for (const char c : text) {
        if (c == '+')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    if (parts.size() > 3)
        return std::nullopt;
    // The tile's size is read as --fit's box is: 1 to 5000 a side.
    const std::optional<FitSize> size = Parse_Fit_Size(parts[0]);
    if (!size)
        return std::nullopt;
    TileGrid grid;
    grid.Width = size->Width;
    grid.Height = size->Height;
    if (parts.size() > 1) {
        const std::optional<int> spacing = Gap_Number(parts[1]);
        if (!spacing)
            return std::nullopt;
        grid.Spacing = *spacing;
    }
    if (parts.size() > 2) {
        const std::optional<int> margin = Gap_Number(parts[2]);
        if (!margin)
            return std::nullopt;
        grid.Margin = *margin;
    }
    return grid;
}

bool Tiles_In_Sheet(const TileGrid& grid, int width, int height, int& columns, int& rows,
                    std::string& reason)
{
    columns = Tiles_Along(width, grid.Width, grid.Spacing, grid.Margin);
    rows = Tiles_Along(height, grid.Height, grid.Spacing, grid.Margin);
    const long long across = Length_Of(std::max(columns, 1), grid.Width, grid.Spacing, grid.Margin),
                    down = Length_Of(std::max(rows, 1), grid.Height, grid.Spacing, grid.Margin);
    if (columns > 0 && rows > 0 && across == width && down == height)
        return true;
    std::string layout;
    if (grid.Spacing > 0 || grid.Margin > 0)
        layout = " with spacing " + std::to_string(grid.Spacing) + " and margin " +
                 std::to_string(grid.Margin);
    reason = "it is " + std::to_string(width) + " x " + std::to_string(height) +
             ", not a whole number of " + std::to_string(grid.Width) + " x " +
             std::to_string(grid.Height) + " tiles" + layout + " (" +
             std::to_string(std::max(columns, 1)) + " x " + std::to_string(std::max(rows, 1)) +
             " tiles take " + std::to_string(across) + " x " + std::to_string(down) + ")";
    return false;
}
