// The keyboard's frame on the display: the arrow keys move it, Enter or
// Space picks its cell, as a click does.

#include "Viewport.h"

#include <algorithm>

namespace {

// The outline of the square [left, right] x [top, bottom] in colour, where it
// falls in the screen pixels [x0, x0 + width) x [y0, y0 + height) of out.
void Outline(int left, int top, int right, int bottom, std::uint32_t colour, int x0, int y0,
             int width, int height, std::uint32_t* out, std::ptrdiff_t stride)
{
    const auto plot = [&](int x, int y) {
        if (x >= x0 && x < x0 + width && y >= y0 && y < y0 + height)
            out[std::ptrdiff_t(y - y0) * stride + (x - x0)] = colour;
    };
    for (int x = std::max(left, x0 - 1); x <= std::min(right, x0 + width); ++x) {
        plot(x, top);
        plot(x, bottom);
    }
    for (int y = std::max(top, y0 - 1); y <= std::min(bottom, y0 + height); ++y) {
        plot(left, y);
        plot(right, y);
    }
}

}  // namespace

void Viewport::Show_Frame(bool shown)
{
    frameShown_ = shown;
    view_.Display_Changed(false);
}

bool Viewport::Frame_Key(ViewKey key)
{
    if (!form_.Showing_Cells())
        return false;
    // Zoomed out, a device pixel shows one cell of every few: a step moves
    // to the next one shown.
    const int step = std::max(1, (DisplayZoom.Out + DisplayZoom.In - 1) / DisplayZoom.In);
    Cell moved = frame_;
    switch (key) {
    case ViewKey::FrameLeft:
        moved.X -= step;
        break;
    case ViewKey::FrameRight:
        moved.X += step;
        break;
    case ViewKey::FrameUp:
        moved.Y -= step;
        break;
    case ViewKey::FrameDown:
        moved.Y += step;
        break;
    case ViewKey::Pick:
        break;
    default:
        return false;
    }
    frame_ = {std::clamp(moved.X, 0, display_.Width() - 1),
              std::clamp(moved.Y, 0, display_.Height() - 1)};
    // The status line names the framed cell as it names the one under the pointer.
    over_ = frame_;
    form_.Pointer_Over(frame_.X, frame_.Y);
    pointerOver_ = true;
    messageFirst_ = false;
    if (key == ViewKey::Pick)
        form_.Pick();
    view_.Display_Changed(false);
    Status_Changed();
    return true;
}

Viewport::Square Viewport::Frame_Square() const
{
    // The first device pixel that shows the cell, and as many as show it.
    const auto first = [this](int cell) {
        return int(((long long)cell * DisplayZoom.In + DisplayZoom.Out - 1) / DisplayZoom.Out);
    };
    return {first(frame_.X), first(frame_.Y), DisplayZoom.Out == 1 ? DisplayZoom.In : 1};
}

void Viewport::Render(int left, int top, int width, int height, std::uint32_t* out,
                      std::ptrdiff_t stride) const
{
    Render_Display(display_, DisplayZoom, form_.Shown_Key(), left, top, width, height, out, stride);
    if (!frameShown_ || !form_.Showing_Cells())
        return;
    // White round the cell, black round that: seen on any colour.
    const Square square = Frame_Square();
    const int right = square.Left + square.Side, bottom = square.Top + square.Side;
    Outline(square.Left - 1, square.Top - 1, right, bottom, 0xFFFFFFFFu, left, top, width, height,
            out, stride);
    Outline(square.Left - 2, square.Top - 2, right + 1, bottom + 1, 0xFF000000u, left, top, width,
            height, out, stride);
}

bool Viewport::Drawn_As_Is() const
{
    return DisplayZoom == Zoom{} && !form_.Shown_Key() && !(frameShown_ && form_.Showing_Cells());
}
