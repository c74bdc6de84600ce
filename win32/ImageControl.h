#pragma once
// An image control: a window that shows a pixel buffer of the commands
// unscaled at its top-left, one buffer pixel per device pixel whatever the
// display scaling, so that pointer positions are buffer pixels.

#include "PixelBuffer.h"

class Viewport;

#include <functional>

#include <windows.h>

struct ImageEvents {
    std::function<void(int x, int y)> Moved;  // over the control, or while captured by it
    std::function<void()> Left;               // the pointer left the control
    std::function<void()> Clicked;            // the left button pressed and released inside
    std::function<void()> DoubleClicked;      // the left button double-clicked inside
    // With Key, the control is a tab stop that takes the keyboard: each key
    // pressed on it, named as ViewKeys names keys, with Ctrl held or not;
    // true where it was handled.
    std::function<bool(const char* name, bool control)> Key;
    std::function<void(bool focused)> Focus;  // the keyboard's focus came or went
};

class ImageControl {
public:
    ImageControl(HWND parent, PixelBuffer& pixels, int left, int top, ImageEvents events = {});
    ~ImageControl();
    ImageControl(const ImageControl&) = delete;
    ImageControl& operator=(const ImageControl&) = delete;

    HWND Handle() const { return window_; }
    // Shows the buffer as the commands show the display: at their zoom, with
    // the key made visible when they say so. Pointer positions stay device
    // pixels then; the commands turn them into cells.
    void Show_As_Display(const Viewport* view);
    // Takes the buffer's size, after the commands changed it.
    void Follow_Size();
    // Shows the buffer stretched to width x height (the swatch: one colour,
    // as large as the buttons beside it at the screen's scaling).
    void Show_Stretched(int width, int height);
    // Shows the buffer's pixels as they are now.
    void Repaint();

private:
    template <class Owner>
    friend LRESULT CALLBACK Owner_Procedure(HWND window, UINT message, WPARAM w, LPARAM l);
    LRESULT Handle_Message(UINT message, WPARAM w, LPARAM l);
    void Paint(HDC dc, const RECT& area) const;

    HWND window_ = nullptr;
    PixelBuffer& pixels_;
    const Viewport* display_ = nullptr;
    bool stretched_ = false;
    ImageEvents events_;
    bool pressed_ = false;
};
