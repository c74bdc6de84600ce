#pragma once
// What each button and click of the window does, in what order and with which
// message, written once for every window: the Qt window and the Win32 window
// each supply only widgets, dialogs and painting (FormView, TDialogs).

#include "Dialogs.h"
#include "DisplayZoom.h"
#include "Fitting.h"
#include "FormView.h"
#include "PixelBuffer.h"
#include "ViewKeys.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class FormCommands {
public:
    // The window calls FormCreate once its controls show the buffers.
    FormCommands(FormView& view, TDialogs& dialogs);

    // The display of the working image and the colour swatch.
    PixelBuffer ImgPix;
    PixelBuffer ImgTransparent;
    TOpenDialog F_Open;
    TSelectDirectoryDialog SelectDir;

    // Runs a command; an error it raises ends it and is shown in the error dialog.
    void Run(void (FormCommands::*command)());
    void Run(const std::function<void()>& command);

    // The open dialogs start in programFolder; then Reinit.
    void FormCreate(const std::filesystem::path& programFolder);
    // Clears the working image and the key, paints the display and swatch
    // black, and shows AppTitle.
    void Reinit();

    // The buttons and the display, in the words of the form.
    void ButtLoadClick();
    void ButtSaveargbClick();
    void ButtLoadargbClick();
    void ButtSetTransparentClick();
    void ButtSelectDirClick();
    void ImgPixMouseMove(int x, int y);
    void ImgPixClick();

    void Convert_to_16bits();
    void Redraw_Image();
    void Save_Binary_argb();
    void Load_Binary_argb();

    // The caption for a file: its path with the platform's separators.
    void Set_Caption(const std::filesystem::path& file);

    // ---- Around the form: the view, the status bar, files given directly.

    // How the display is shown; the cells and the map never change with it.
    Zoom DisplayZoom;
    // The display's cells equal to the key shown as a checkerboard.
    bool ShowTransparent = false;
    // Load Image makes the pixels that the picture's file marks transparent
    // the key (Key_From_Alpha), its colour shown in the swatch; a picture
    // with none keeps black. The status bar says which.
    bool TransparentFromPicture = false;
    // Load Image scales a picture larger than this box down into it, as
    // gridmosa-convert --fit does, with the key at loading kept exact.
    std::optional<FitSize> FitOnLoad;
    // Load Image spreads each pixel's rounding error onto its neighbours, as
    // gridmosa-convert --dither does. The display shows what Save ARGB writes.
    bool DitherOnLoad = false;
    // Load Image's choices as every window shows them: two switches, and Fit
    // as a switch and a size typed or chosen ("480 x 272"). Returns whether
    // the size is one; while it is not, Load Image does not fit.
    bool Set_Load_Choices(bool fromPicture, bool fit, const std::string& size, bool dither);
    // The sizes the window offers: the board's screen first.
    static const std::vector<std::string>& Offered_Fit_Sizes();
    // The cells equal to the key: the map's transparent pixels.
    std::size_t TransparentCells = 0;
    // A picture or a map is shown (not the blank display of a new window or
    // of a refused picture): what the status bar and a pick look at. Save
    // ARGB looks at PictureLoaded instead, which a map read leaves as it was.
    bool ShowingPictureOrMap = false;

    // The pointer at screen position (x, y) over the display, at the zoom:
    // the cell under it becomes the one a click picks, and the status bar
    // tells about it. The pointer's place in the view (the position less
    // the view's scroll) is kept, so that a scroll or a zoom without any
    // motion of the pointer moves the pick to the cell now under it.
    void Pointer_At(int x, int y);
    // The view now shows the display from (x, y): scrolled by its bars, the
    // wheel, the keys or a zoom. The cell under a kept pointer is picked anew.
    void View_Scrolled(int x, int y);
    // The pointer left the display: the status bar no longer names a cell.
    void Pointer_Left();
    // Zooms by steps along the zooms offered (0: back to 1:1).
    void Zoom_By(int steps);
    // A view's scroll position, from the display's top-left, or a point of it.
    struct ViewPoint {
        int X = 0, Y = 0;
    };
    // Zoom_By about pointer, a point of a view scrolled to scroll: returns the
    // scroll that keeps the picture's point under the pointer (the view clamps
    // it where the display is too small to). Nothing changes while busy.
    ViewPoint Zoom_About(int steps, ViewPoint scroll, ViewPoint pointer);
    // Ctrl and the wheel, or a trackpad's pinch, about pointer: units of which
    // 120 make a notch, a step along the zooms. A pinch comes as many
    // fractions of a notch, which add up (either way) until they make one;
    // a whole notch is a step, whatever fractions came before it.
    ViewPoint Zoom_By_Wheel(double units, ViewPoint scroll, ViewPoint pointer);
    // The zoom at which the whole picture fits a view of that size.
    void Zoom_To_Fit(int viewWidth, int viewHeight);
    void Toggle_Show_Transparent();
    // The swatch double-clicked: the platform's colour dialog; the colour
    // chosen is reduced to RGB565 as a picked one is and shown in the swatch.
    void Choose_Swatch_Colour();
    // A file dropped on the window or named on the command line: a .map runs
    // Load ARGB's steps on it, anything else Load Image's.
    void Open_File_Given(const std::filesystem::path& file);
    // The keyboard's frame on the display: the cell that Enter or Space
    // picks. It follows the last click, and is drawn while FrameShown (the
    // display has the keyboard's focus).
    struct Cell {
        int X = 0, Y = 0;
        bool operator==(const Cell&) const = default;
    };
    Cell Frame() const { return frame_; }
    void Show_Frame(bool shown);
    bool FrameShown() const { return frameShown_; }
    // A frame key moves the frame (zoomed out, by as many cells as a device
    // pixel spans) and names its cell in the status bar, or picks its cell.
    // Returns false for the other keys, which the window handles.
    bool Frame_Key(ViewKey key);
    // The frame's square in the display's device pixels: left, top, side.
    struct Square {
        int Left = 0, Top = 0, Side = 0;
    };
    Square Frame_Square() const;

    // The key to show as a checkerboard, if it is shown.
    std::optional<std::uint16_t> Shown_Key() const;
    // Paints the display's screen pixels at the zoom (see Render_Display).
    void Render(int left, int top, int width, int height, std::uint32_t* out,
                std::ptrdiff_t stride) const;
    // Whether a long load is under way: the window takes no command meanwhile.
    bool Busy() const { return busy_; }

private:
    void Count_Transparent_Cells();
    // Load Image's steps beyond the form's, on the decoded picture; the fit
    // and the dither return what they did for the status bar (empty: nothing).
    // Key_From_Picture: whether the picture had transparent pixels to key.
    bool Key_From_Picture(Picture& picture);
    std::string Fit_On_Load(Picture& picture);
    std::string Dither_On_Load(Picture& picture);
    // The status bar: the pointer's cell, then the picture's size, the zoom
    // and the transparent pixels; after a save or a map read, what it was.
    void Update_Status();
    std::string Cell_Text() const;
    std::string Picture_Text() const;
    // "Saved tile.map: W x H, N transparent pixels".
    std::string Done_Text(const char* verb, const std::filesystem::path& map,
                          std::optional<std::size_t> transparentInMap = std::nullopt) const;

    // Shows F_Open in WorkDir with filter, its first entry chosen; false, after
    // the cancel message, when the user cancels.
    bool Open_File(const char* filter);

    FormView& view_;
    TDialogs& dialogs_;
    // The cell under the kept pointer: MouseX and MouseY, and the status.
    void Pick_Under_Pointer();

    bool busy_ = false;
    double wheelRest_ = 0;                    // wheel units not yet a notch
    Cell frame_;                              // the keyboard's frame
    bool frameShown_ = false;                 // ... drawn
    std::optional<std::string> fitNotASize_;  // Fit is on, with this size that is not one
    bool pointerOver_ = false;                // the pointer is over a cell
    std::optional<ViewPoint> pointerInView_;  // where the pointer is in the view
    ViewPoint scroll_;                        // where the view shows the display from
    std::string lastDone_;                    // what the last save or map read did
    bool doneFirst_ = false;                  // lastDone_ leads the status until the pointer moves
};
