#pragma once
// What each button and click of the window does, in what order and with which
// message, written once for every window: the Qt window, the Win32 window and
// the page each supply only widgets, dialogs and painting (FormView, TDialogs).
//
// The names in the form's own words stay as the form has them: its controls
// (ImgPix, the display's pixels; ImgTransparent, the swatch's; F_Open,
// SelectDir), its handlers (ButtLoadClick, ..., ImgPixClick) and its steps
// (Reinit, Convert_to_16bits, Redraw_Image, Save_Binary_argb,
// Load_Binary_argb). The rest are named for what they do.

#include "Dialogs.h"
#include "Fitting.h"
#include "FormView.h"
#include "KeptChoices.h"
#include "PixelBuffer.h"
#include "Viewport.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class FormCommands : private ViewedForm {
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
    // Ctrl+Z: the key before the last Set Transparent back, one step; the
    // swatch shows it. Nothing to undo after a new picture or map.
    void Undo_Set_Transparent();
    void ButtSelectDirClick();
    // The cell (x, y) is under the pointer or the keyboard's frame (it may lie
    // outside the picture): MouseX and MouseY, the cell a click picks.
    void Cell_Under_Pointer(int x, int y);
    void ImgPixClick();

    void Convert_to_16bits();
    void Redraw_Image();
    void Save_Binary_argb();
    void Load_Binary_argb();

    // The caption for a file: its path with the platform's separators.
    void Set_Caption(const std::filesystem::path& file);

    // ---- Around the form: the view, the status bar, files given directly.

    // How the display is shown: the zoom, the scroll, the pointer, the
    // keyboard's frame and the status line.
    Viewport View;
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
    // the size is one; while it is not, Load Image does not fit. With a store
    // (Keep_Choices_In), the choices are kept there as they change.
    bool Set_Load_Choices(const LoadChoices& choices);
    bool Set_Load_Choices(bool fromPicture, bool fit, const std::string& size, bool dither)
    {
        return Set_Load_Choices(LoadChoices{fromPicture, fit, size, dither});
    }
    // Load Image's choices from now on kept in store, which outlives the
    // commands; returns the ones it kept from the last run, now taken, for
    // the window to show.
    LoadChoices Keep_Choices_In(ChoiceStore& store);
    // The sizes the window offers: the board's screen first.
    static const std::vector<std::string>& Offered_Fit_Sizes();
    // The cells equal to the key: the map's transparent pixels; of them,
    // those whose pixel in the picture had another colour than the one the
    // key was picked from (reduction merges colours).
    std::size_t TransparentCells = 0;
    std::size_t OtherColourCells = 0;
    // A picture or a map is shown (not the blank display of a new window or
    // of a refused picture): what the status bar and a pick look at. Save
    // ARGB looks at PictureLoaded instead, which a map read leaves as it was.
    bool ShowingPictureOrMap = false;

    void Toggle_Show_Transparent();
    // The swatch double-clicked: the platform's colour dialog; the colour
    // chosen is reduced to RGB565 as a picked one is and shown in the swatch.
    void Choose_Swatch_Colour();
    // A file dropped on the window or named on the command line: a .map runs
    // Load ARGB's steps on it, anything else Load Image's.
    void Open_File_Given(const std::filesystem::path& file);
    // The key to show as a checkerboard, if it is shown.
    std::optional<ShownKey> Shown_Key() const override;
    // Whether a long load is under way: the window takes no command meanwhile.
    bool Busy() const override { return busy_; }

private:
    void Count_Transparent_Cells();
    // Load Image's steps beyond the form's, on the decoded picture; the fit
    // and the dither return what they did for the status bar (empty: nothing).
    // Key_From_Picture: whether the picture had transparent pixels to key.
    bool Key_From_Picture(Picture& picture);
    std::string Fit_On_Load(Picture& picture);
    std::string Dither_On_Load(Picture& picture);
    // What the view asks of the form.
    bool Showing_Cells() const override { return ShowingPictureOrMap; }
    void Pointer_Over(int x, int y) override { Cell_Under_Pointer(x, y); }
    void Pick() override { ImgPixClick(); }
    std::string Cell_Text(int x, int y) const override;
    std::string Size_Text() const override;
    std::string Transparent_Text() const override;
    // "Saved tile.map: W x H, N transparent pixels".
    std::string Done_Text(const char* verb, const std::filesystem::path& map,
                          std::optional<std::size_t> transparentInMap = std::nullopt) const;

    // Shows F_Open in WorkDir with filter, its first entry chosen; false, after
    // the cancel message, when the user cancels.
    bool Ask_For_File(const char* filter);

    FormView& view_;
    TDialogs& dialogs_;

    bool busy_ = false;
    std::optional<std::string> fitNotASize_;  // Fit is on, with this size that is not one
    std::optional<std::uint16_t> keyBefore_;  // the key before the last Set Transparent
    // The colours behind the cells: the bits each cell's pixel lost to
    // reduction, a byte a cell, row by row; empty where no picture's colours
    // are known (a blank display, a map read). With them, the lost bits of
    // the colour the key, the swatch and the key before stand for (none: not
    // known, as for a key that the picture's transparency chose).
    std::vector<std::uint8_t> droppedBits_;
    std::optional<std::uint8_t> keyDropped_, swatchDropped_, keyDroppedBefore_;
    ChoiceStore* choiceStore_ = nullptr;  // where Load Image's choices are kept
};
