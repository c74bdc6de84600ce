#pragma once
// Where the pointer is in a top-level window, in the window's own device
// pixels. Qt gives a widget the pointer in logical pixels counted from the
// window's logical place, which it rounds to a whole logical pixel: at a
// fractional scaling that puts the pointer up to half a logical pixel off
// the device pixel under it. Where the window system can tell the device
// pixel itself (X11), it is asked.

#include <QPoint>

#include <optional>

class QWidget;

// The device pixel of window (a top-level widget) under the pointer, as the
// window system has it; none where it cannot tell (other platforms, another
// screen).
std::optional<QPoint> Pointer_In_Window(const QWidget& window);
