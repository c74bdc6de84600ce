#include "DisplayZoom.h"

#include "ColourCodecs.h"

#include <algorithm>
#include <array>
#include <numeric>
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

// Whether zoom a shows the picture smaller than zoom b.
bool Smaller(Zoom a, Zoom b)
{
    return (long long)a.In * b.Out < (long long)b.In * a.Out;
}

// Rounded down, below zero too.
long long Floor_Div(long long a, long long b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

constexpr std::uint32_t CheckLight = 0xFFCCCCCC, CheckDark = 0xFF999999;
// Key cells whose pixel had another colour than the key's.
constexpr std::uint32_t OtherLight = 0xFFF4C2D7, OtherDark = 0xFFD9739F;

}  // namespace

std::string Zoom::Percent() const
{
    char text[16];
    if (Out > 1)
        std::snprintf(text, sizeof text, "%.3g %%", 100.0 * In / Out);
    else
        std::snprintf(text, sizeof text, "%d %%", In * 100);
    return text;
}

Zoom Zoom_Step(Zoom zoom, int steps)
{
    // The offered zooms below and above zoom (the same one, when it is offered).
    int below = -1, above = int(Zooms.size());
    for (int i = 0; i < int(Zooms.size()); ++i) {
        if (!Smaller(zoom, Zooms[std::size_t(i)]))
            below = i;
        if (!Smaller(Zooms[std::size_t(i)], zoom) && above == int(Zooms.size()))
            above = i;
    }
    const int from = steps > 0 ? below : above;
    const int index = std::clamp(from + steps, 0, int(Zooms.size()) - 1);
    return Zooms[std::size_t(index)];
}

Zoom Zoom_To_Fit(int width, int height, int viewWidth, int viewHeight)
{
    if (width <= 0 || height <= 0 || viewWidth <= 0 || viewHeight <= 0)
        return Zooms[0];
    // Whole screen pixels a cell, where the picture fits at 1:1.
    const int whole = std::min(viewWidth / width, viewHeight / height);
    if (whole >= 1)
        return {std::min(whole, 32), 1};
    // Below 1:1, the ratio of the tighter side: the picture fills the view.
    Zoom fit = (long long)viewWidth * height <= (long long)viewHeight * width
                   ? Zoom{viewWidth, width}
                   : Zoom{viewHeight, height};
    const int divisor = std::gcd(fit.In, fit.Out);
    fit = {fit.In / divisor, fit.Out / divisor};
    return Smaller(fit, Zooms[0]) ? Zooms[0] : fit;
}

int Zoomed_Length(int cells, Zoom zoom)
{
    // A partly shown last cell counts.
    return int(((long long)cells * zoom.In + zoom.Out - 1) / zoom.Out);
}

int Cell_At(int at, Zoom zoom)
{
    // Rounded down, left of the display too.
    return int(Floor_Div((long long)at * zoom.Out, zoom.In));
}

int Scroll_Keeping(int scroll, int pointer, Zoom from, Zoom to)
{
    // The picture's point under the pointer, in cells times both zooms'
    // In, kept exact in integers.
    const long long point = (long long)(scroll + pointer) * from.Out * to.In;  // / from.In / to.Out
    const long long moved = point / ((long long)from.In * to.Out);
    return int(std::max(0LL, moved - pointer));
}

void Render_Display(const PixelBuffer& display, Zoom zoom, std::optional<ShownKey> key, int left,
                    int top, int width, int height, std::uint32_t* out, std::ptrdiff_t stride)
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
        const std::uint8_t* dropped =
            key && key->DroppedBits
                ? key->DroppedBits + std::ptrdiff_t(cellRow) * std::ptrdiff_t(display.Width())
                : nullptr;
        const int screenY = top + y;
        for (int x = 0; x < width; ++x) {
            const int cell = columns[std::size_t(x)];
            if (cell < 0) {
                target[x] = 0xFF000000u;
                continue;
            }
            const std::uint32_t pixel = row[cell];
            if (key && xrgb32_to_rgb565(pixel) == key->Cell) {
                const bool dark = ((left + x) / 8 + screenY / 8) % 2;
                if (dropped && dropped[cell] != key->KeyDroppedBits)
                    target[x] = dark ? OtherDark : OtherLight;
                else
                    target[x] = dark ? CheckDark : CheckLight;
            } else
                target[x] = 0xFF000000u | pixel;
        }
    }
}
