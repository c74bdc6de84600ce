#pragma once
// What each button and click of the window does, in what order and with which
// message, written once for every window: the Qt window and the Win32 window
// each supply only widgets, dialogs and painting (FormView, TDialogs).

#include "Dialogs.h"
#include "FormView.h"
#include "PixelBuffer.h"

#include <filesystem>
#include <string>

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

private:
    // Shows F_Open in WorkDir with filter, its first entry chosen; false, after
    // the cancel message, when the user cancels.
    bool Open_File(const char* filter);

    FormView& view_;
    TDialogs& dialogs_;
};
