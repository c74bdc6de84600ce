#pragma once
// The form's layout, one table for every window: where each control sits in
// the client area at 100 % (96 dots an inch), and how the parts follow the
// window's size. The Qt window places its widgets at these places (Qt scales
// them to the screen), the Win32 window scales each to its monitor's dots.
// The panel, the view and the status bar take the window's width; the view
// takes its height, above the row of choices for Load Image and the status
// bar, which keep to the bottom.

struct LayoutBox {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    bool operator==(const LayoutBox&) const = default;
};

namespace FormLayout {

// The client area a window opens with, and the smallest it may be made:
// every button and the switch stay reachable.
inline constexpr int ClientWidth = 799, ClientHeight = 612;
inline constexpr int MinimumWidth = 720, MinimumHeight = 200;

// On the panel, from its corner: the buttons, left to right (Select
// Directory, Load Image, Load ARGB, Save ARGB, Set Transparent), the swatch
// and the switch.
inline constexpr int ButtonLefts[] = {9, 112, 216, 320, 424};
inline constexpr int ButtonTop = 9, ButtonWidth = 101, ButtonHeight = 23;
inline constexpr LayoutBox Swatch{528, 8, 29, 28};
inline constexpr LayoutBox ShowTransparent{568, 12, 130, 21};

// Where the display sits inside the view, before any scrolling.
inline constexpr int DisplayLeft = 9, DisplayTop = 10;

}  // namespace FormLayout

// Pixels at 100 % in pixels of a screen of dpi dots an inch, rounded to the
// nearest (as Windows' MulDiv rounds).
int Scale_To_Dpi(int pixels, int dpi);

// Every part of the form in a client area of width x height pixels of a
// screen of dpi dots an inch (96: at 100 %, as Qt counts).
struct FormPlaces {
    LayoutBox Panel, View, Status;
    // The row of choices for Load Image, below the view.
    LayoutBox TransparentFromPicture, FitOnLoad, FitSize, DitherOnLoad;
};
FormPlaces Form_Places(int width, int height, int dpi = 96);
