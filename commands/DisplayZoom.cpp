#include "DisplayZoom.h"

#include "ColourCodecs.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

namespace {

// From the smallest to the largest.
constexpr std::array<Zoom, 14> Zooms = {{{1, 16},
                                         {1, 8},
                                         {1, 4},
                                         {1, 2},
                                         {1, 1},
                                         {2, 1},
                                         {3, 1},
                                         {4, 1},
                                         {6, 1},
                                         {8, 1},
                                         {12, 1},
                                         {16, 1},
                                         {24, 1},
                                         {32, 1}}};

int Index_Of(Zoom zoom)
{
    for (std::size_t i = 0; i < Zooms.size(); ++i)
        if (Zooms[i] == zoom)
            return int(i);
    return 4;  // 1:1
}

// A picture's length in screen pixels, as a fraction num / den of cells.
struct Scale {
    long long num, den;
};
Scale Scale_Of(Zoom zoom)
{
    return {zoom.In, zoom.Out};
}

constexpr std::uint32_t CheckLight = 0xFFCCCCCC, CheckDark = 0xFF999999;

}  // namespace

std::string Zoom::Percent() const
{
    char text[16];
    if (Out > 1)
        std::snprintf(text, sizeof text, "%g %%", 100.0 / Out);
    else
        std::snprintf(text, sizeof text, "%d %%", In * 100);
    return text;
}

Zoom Zoom_Step(Zoom zoom, int steps)
{
    const int index = std::clamp(Index_Of(zoom) + steps, 0, int(Zooms.size()) - 1);
    return Zooms[std::size_t(index)];
}

Zoom Zoom_To_Fit(int width, int height, int viewWidth, int viewHeight)
{
    for (std::size_t i = Zooms.size(); i-- > 1;)
        if (Zoomed_Length(width, Zooms[i]) <= viewWidth &&
            Zoomed_Length(height, Zooms[i]) <= viewHeight)
            return Zooms[i];
    return Zooms[0];
}

int Zoomed_Length(int cells, Zoom zoom)
{
    return zoom.Out > 1 ? (cells + zoom.Out - 1) / zoom.Out : cells * zoom.In;
}

int Cell_At(int at, Zoom zoom)
{
    if (zoom.Out > 1)
        return at * zoom.Out;
    // Rounded down, left of the display too.
    return at >= 0 ? at / zoom.In : -((-at + zoom.In - 1) / zoom.In);
}

int Scroll_Keeping(int scroll, int pointer, Zoom from, Zoom to)
{
    // The picture's point under the pointer, in cells times both scales'
    // denominators, kept exact in integers.
    const Scale a = Scale_Of(from), b = Scale_Of(to);
    const long long point = (long long)(scroll + pointer) * a.den * b.num;  // / a.num / b.den
    const long long moved = point / (a.num * b.den);
    return int(std::max(0LL, moved - pointer));
}

void Render_Display(const PixelBuffer& display, Zoom zoom, std::optional<std::uint16_t> key,
                    int left, int top, int width, int height, std::uint32_t* out,
                    std::ptrdiff_t stride)
{
    // The cell column under each screen column, once for every row.
    std::vector<int> columns(static_cast<std::size_t>(std::max(width, 0)));
    for (int x = 0; x < width; ++x) {
        const int cell = Cell_At(left + x, zoom);
        columns[std::size_t(x)] = cell >= 0 && cell < display.Width() ? cell : -1;
    }
    for (int y = 0; y < height; ++y) {
        std::uint32_t* target = out + std::ptrdiff_t(y) * stride;
        const int cellRow = Cell_At(top + y, zoom);
        if (cellRow < 0 || cellRow >= display.Height()) {
            std::fill_n(target, width, 0xFF000000u);
            continue;
        }
        const std::uint32_t* row = display.Row(cellRow);
        const int screenY = top + y;
        for (int x = 0; x < width; ++x) {
            const int cell = columns[std::size_t(x)];
            if (cell < 0) {
                target[x] = 0xFF000000u;
                continue;
            }
            const std::uint32_t pixel = row[cell];
            if (key && xrgb32_to_rgb565(pixel) == *key)
                target[x] = ((left + x) / 8 + screenY / 8) % 2 ? CheckDark : CheckLight;
            else
                target[x] = 0xFF000000u | pixel;
        }
    }
}
