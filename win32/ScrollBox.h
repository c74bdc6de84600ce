#pragma once
// A scroll box: a bordered window that holds one child at a margin from its
// top-left and scrolls it when it is larger than the box, with its bars (the
// bars track while dragged, and a click beside the thumb moves by a page of
// the box's own size), the mouse wheel and the keyboard.

#include <functional>

#include <windows.h>

class ScrollBox {
public:
    ScrollBox(HWND parent, int left, int top, int width, int height, int pageX, int pageY);
    ~ScrollBox();
    ScrollBox(const ScrollBox&) = delete;
    ScrollBox& operator=(const ScrollBox&) = delete;

    HWND Handle() const { return window_; }
    // The child shown at (marginX, marginY) inside the box, before scrolling.
    void Hold(HWND child, int marginX, int marginY);
    // Sets the bars for the child's size, after it changed; keeps the position
    // where it can.
    void Follow_Child();
    int Position_X() const { return x_; }
    int Position_Y() const { return y_; }
    // Scrolls to (x, y), kept inside the range.
    void Scroll_To(int x, int y);
    // Scrolls as little as brings the square of the child's pixels at (x, y)
    // (from the child's margin) with sides side into view.
    void Show_Square(int x, int y, int side);
    // The wheel turned with Ctrl held: units, 120 a notch (positive away
    // from the user), at a point of the box's client area. Plain turns scroll.
    std::function<void(int units, POINT at)> Ctrl_Wheel;
    // The position changed, whatever moved it: the bars, the wheel, the keys,
    // a zoom or the child's new size.
    std::function<void(int x, int y)> Scrolled;

private:
    template <class Owner>
    friend LRESULT CALLBACK Owner_Procedure(HWND window, UINT message, WPARAM w, LPARAM l);
    LRESULT Handle_Message(UINT message, WPARAM w, LPARAM l);
    // Scrolls by a bar's request; bar is SB_HORZ or SB_VERT.
    void Scroll(int bar, int request);
    void Set_Bars();

    HWND window_ = nullptr;
    HWND child_ = nullptr;
    int marginX_ = 0, marginY_ = 0;
    int pageX_, pageY_;  // a page step, in pixels
    int x_ = 0, y_ = 0;  // the scroll position
    int wheelRest_ = 0;  // wheel movement not yet scrolled (high-resolution wheels)
    bool settingBars_ = false;
};
