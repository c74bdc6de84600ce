#pragma once
// The display as a view shows it, once for every window: the zoom, the
// scroll, the pointer over it, the keyboard's frame and the status line.
// Input comes as the platform gives it, never rounded by a window: the
// pointer in device pixels with their fraction, the wheel in units of which
// 120 make a notch, keys by the names of one table (ViewKeys). The view tells
// the form only which cell the pointer or the frame is over and when one is
// picked; the form's buttons and their steps stay in FormCommands.

#include "DisplayZoom.h"
#include "FormView.h"
#include "PixelBuffer.h"
#include "ViewKeys.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// What the view asks of the form whose cells it shows.
class ViewedForm {
public:
    virtual ~ViewedForm() = default;
    // A picture or a map is shown, not the blank display of a new window.
    virtual bool Showing_Cells() const = 0;
    // A long load is under way: the view keeps its zoom meanwhile.
    virtual bool Busy() const = 0;
    // The pointer or the frame is over cell (x, y), which may lie outside
    // the picture: the cell a click then picks.
    virtual void Pointer_Over(int x, int y) = 0;
    // The cell last given to Pointer_Over picked, as a click picks it.
    virtual void Pick() = 0;
    // The cells equal to the key shown as a checkerboard, if they are.
    virtual std::optional<ShownKey> Shown_Key() const = 0;
    // The status line's words for a cell of the picture, for the picture's
    // size, and for its transparent pixels.
    virtual std::string Cell_Text(int x, int y) const = 0;
    virtual std::string Size_Text() const = 0;
    virtual std::string Transparent_Text() const = 0;
};

class Viewport {
public:
    // A point of the view, or a scroll position, in the display's device pixels.
    struct Point {
        int X = 0, Y = 0;
    };
    struct Cell {
        int X = 0, Y = 0;
        bool operator==(const Cell&) const = default;
    };
    // A square of the display's device pixels: left, top, side.
    struct Square {
        int Left = 0, Top = 0, Side = 0;
    };

    // display: the form's cells as shown at 1:1, which the view zooms.
    Viewport(const PixelBuffer& display, ViewedForm& form, FormView& view);

    // How the display is shown; the cells and the map never change with it.
    Zoom DisplayZoom;

    // ---- The pointer.
    // The pointer at (x, y) over the display: device pixels from the
    // display's top-left as it is drawn (scroll included), with the fraction
    // the platform gives. The device pixel whose area holds the point is the
    // one under the pointer (a point within a millionth of a pixel of its
    // next edge counts as past it: a scaling's rounding); its cell becomes
    // the one a click picks, and the status line names it. The pointer's
    // place in the view is kept, so that a scroll or a zoom without any
    // motion moves the pick to the cell now under it.
    void Pointer_At(double x, double y);
    // The view now shows the display from (x, y), scrolled by its bars, the
    // wheel, the keys or a zoom. The cell under a kept pointer is picked anew.
    void View_Scrolled(int x, int y);
    // The pointer left the display: the status line no longer names a cell.
    void Pointer_Left();

    // ---- The zoom.
    // Zooms by steps along the zooms offered (0: back to 1:1).
    void Zoom_By(int steps);
    // Zoom_By about pointer, a point of a view scrolled to scroll: returns the
    // scroll that keeps the picture's point under the pointer (the view clamps
    // it where the display is too small to). Nothing changes while busy.
    Point Zoom_About(int steps, Point scroll, Point pointer);
    // Ctrl and the wheel, or a trackpad's pinch, about pointer: units of which
    // 120 make a notch, a step along the zooms. A pinch comes as many
    // fractions of a notch, which add up (either way) until they make one;
    // a whole notch is a step, whatever fractions came before it.
    Point Zoom_By_Wheel(double units, Point scroll, Point pointer);
    // The zoom at which the whole display fits a view of that size.
    void Zoom_To_Fit(int viewWidth, int viewHeight);
    // New cells (a picture or a map): the cell under a kept pointer is
    // picked anew.
    void Cells_Changed();
    // A blank display: the frame back at the first cell, no message.
    void Clear();

    // ---- The keyboard's frame: the cell that Enter or Space picks. It
    // follows the last click, and is drawn while shown (the display has the
    // keyboard's focus).
    Cell Frame() const { return frame_; }
    void Frame_To(Cell cell) { frame_ = cell; }
    void Show_Frame(bool shown);
    bool FrameShown() const { return frameShown_; }
    // A frame key moves the frame (zoomed out, by as many cells as a device
    // pixel spans) and names its cell in the status line, or picks its cell.
    // Returns false for the other keys, which the window handles.
    bool Frame_Key(ViewKey key);
    // The frame's square in the display's device pixels.
    Square Frame_Square() const;

    // Paints the display's device pixels [left, left + width) x [top, top +
    // height) at the zoom (see Render_Display), and the frame where shown.
    void Render(int left, int top, int width, int height, std::uint32_t* out,
                std::ptrdiff_t stride) const;
    // Whether the display's device pixels are its own pixels, one for one
    // (1:1, with no key or frame drawn): a window may then show them as they are.
    bool Drawn_As_Is() const;

    // ---- The status line, in order of priority where it is cut short: the
    // cell under the pointer, the picture's size, its transparent pixels,
    // the zoom, and what Load Image did. A message of a save or a map read
    // comes first until the pointer moves over the picture again.
    void Tell(const std::string& message, bool first);
    // The form's cells or key changed: the status line says so.
    void Status_Changed();
    // The status line as it is now.
    const std::string& Status() const { return status_; }

private:
    // The cell under the kept pointer, given to the form.
    void Pick_Under_Pointer();

    const PixelBuffer& display_;
    ViewedForm& form_;
    FormView& view_;

    struct Place {
        double X = 0, Y = 0;
    };
    std::optional<Place> pointerInView_;  // where the pointer is in the view
    Cell over_;                           // the cell last given to the form
    bool pointerOver_ = false;            // ... a cell of the picture
    Point scroll_;                        // where the view shows the display from
    double wheelRest_ = 0;                // wheel units not yet a notch
    Cell frame_;                          // the keyboard's frame
    bool frameShown_ = false;             // ... drawn
    std::string message_;                 // what the last command did
    bool messageFirst_ = false;           // ... leads until the pointer moves
    std::string status_;
};
