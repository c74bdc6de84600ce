// The pointer, the zoom and the status line of the view.

#include "Viewport.h"

#include <cmath>
#include <vector>

Viewport::Viewport(const PixelBuffer& display, ViewedForm& form, FormView& view)
    : display_(display), form_(form), view_(view)
{
}

void Viewport::Pointer_At(double x, double y)
{
    pointerInView_ = Place{x - scroll_.X, y - scroll_.Y};
    Pick_Under_Pointer();
    // A message stays in front until the pointer moves over the picture again.
    if (pointerOver_)
        messageFirst_ = false;
    Status_Changed();
}

void Viewport::View_Scrolled(int x, int y)
{
    scroll_ = {x, y};
    if (pointerInView_) {
        Pick_Under_Pointer();
        Status_Changed();
    }
}

void Viewport::Pointer_Left()
{
    pointerInView_.reset();
    pointerOver_ = false;
    Status_Changed();
}

void Viewport::Pick_Under_Pointer()
{
    if (!pointerInView_)
        return;
    // The device pixel that holds the point; a ratio such as 1.25 leaves
    // 0.8 * 1.25 a hair below 1.
    const auto device = [](double at) { return int(std::floor(at + 1e-6)); };
    const int cellX = Cell_At(device(pointerInView_->X + scroll_.X), DisplayZoom);
    const int cellY = Cell_At(device(pointerInView_->Y + scroll_.Y), DisplayZoom);
    // Given wherever it is, as the form records it: a click then picks only
    // a cell of the picture.
    over_ = {cellX, cellY};
    form_.Pointer_Over(cellX, cellY);
    pointerOver_ =
        cellX >= 0 && cellY >= 0 && cellX < display_.Width() && cellY < display_.Height();
}

void Viewport::Zoom_By(int steps)
{
    DisplayZoom = steps == 0 ? Zoom{} : Zoom_Step(DisplayZoom, steps);
    view_.Display_Changed(true);
    // The view's scroll follows (View_Scrolled); until it does, the pointer
    // is over whatever cell the new zoom puts under it.
    Pick_Under_Pointer();
    Status_Changed();
}

Viewport::Point Viewport::Zoom_About(int steps, Point scroll, Point pointer)
{
    if (form_.Busy())
        return scroll;
    const Zoom from = DisplayZoom;
    Zoom_By(steps);
    return {Scroll_Keeping(scroll.X, pointer.X, from, DisplayZoom),
            Scroll_Keeping(scroll.Y, pointer.Y, from, DisplayZoom)};
}

Viewport::Point Viewport::Zoom_By_Wheel(double units, Point scroll, Point pointer)
{
    constexpr double Notch = 120;
    // A whole notch (a mouse's) is a step, whatever a pinch left before it.
    wheelRest_ = std::abs(units) >= Notch ? units : wheelRest_ + units;
    const int steps = int(wheelRest_ / Notch);  // whole notches, toward zero
    wheelRest_ -= steps * Notch;
    return steps == 0 ? scroll : Zoom_About(steps, scroll, pointer);
}

void Viewport::Zoom_To_Fit(int viewWidth, int viewHeight)
{
    DisplayZoom = ::Zoom_To_Fit(display_.Width(), display_.Height(), viewWidth, viewHeight);
    view_.Display_Changed(true);
    Pick_Under_Pointer();
    Status_Changed();
}

void Viewport::Cells_Changed()
{
    Pick_Under_Pointer();
    Status_Changed();
}

void Viewport::Clear()
{
    frame_ = {};
    message_.clear();
    messageFirst_ = false;
    Status_Changed();
}

void Viewport::Tell(const std::string& message, bool first)
{
    message_ = message;
    messageFirst_ = first && !message.empty();
    Status_Changed();
}

void Viewport::Status_Changed()
{
    std::string picture;
    if (form_.Showing_Cells())
        for (const std::string& part :
             {form_.Size_Text(), form_.Transparent_Text(), "zoom " + DisplayZoom.Percent()})
            if (!part.empty())
                picture += (picture.empty() ? "" : ", ") + part;
    const std::string cell =
        pointerOver_ && form_.Showing_Cells() ? form_.Cell_Text(over_.X, over_.Y) : "";
    const std::vector<std::string> parts = messageFirst_
                                               ? std::vector<std::string>{message_, cell, picture}
                                               : std::vector<std::string>{cell, picture, message_};
    std::string text;
    for (const std::string& part : parts)
        if (!part.empty())
            text += (text.empty() ? "" : "    ") + part;
    status_ = text;
    view_.Show_Status(status_);
}
