#pragma once
// The tool's one window on Windows, with the system's own controls: a toolbar
// panel with five buttons and the colour swatch, and a scroll box holding the
// display of the working image. What the buttons and clicks do is
// FormCommands'; this is widgets and painting.

#include "Dialogs.h"
#include "FormCommands.h"
#include "FormLayout.h"
#include "FormView.h"
#include "ImageControl.h"
#include "Panel.h"
#include "RegistryChoiceStore.h"
#include "ScrollBox.h"

#include <functional>
#include <memory>

#include <windows.h>

class Win32Form final : private FormView {
public:
    // Creates the window, hidden, with its layout, and runs FormCreate.
    explicit Win32Form(TDialogs& dialogs);
    ~Win32Form() override;
    Win32Form(const Win32Form&) = delete;
    Win32Form& operator=(const Win32Form&) = delete;

    HWND Handle() const { return form_; }
    // Replaces the pause before a map is written (tests skip it).
    void Set_Pause(std::function<void(int milliseconds)> pause) { pause_ = std::move(pause); }

private:
    RegistryChoiceStore keptChoices_;  // before the commands that keep choices in it

public:
    FormCommands Commands;
    HWND Panel1 = nullptr;  // the toolbar panel
    HWND ButtSelectDir = nullptr;
    HWND ButtLoad = nullptr;
    HWND ButtLoadargb = nullptr;
    HWND ButtSaveargb = nullptr;
    HWND ButtSetTransparent = nullptr;
    std::unique_ptr<ImageControl> ImgTransparent;  // the colour swatch
    std::unique_ptr<ScrollBox> ScrollBox1;
    std::unique_ptr<ImageControl> ImgPix;  // the display of the working image
    HWND ShowTransparent = nullptr;        // the switch that makes the key visible
    // Load Image's choices beyond the form's, below the display.
    HWND TransparentFromPicture = nullptr;  // the picture's own transparency as the key
    HWND FitOnLoad = nullptr;
    HWND FitSize = nullptr;  // an editable drop-down: 480 x 272 and others offered
    // The fit size's text colour while it is not a size.
    static constexpr COLORREF NotASizeColour = RGB(200, 0, 0);
    HWND DitherOnLoad = nullptr;
    HWND StatusBar = nullptr;

    // Zooms by steps (0: 1:1) about a point of the scroll box's client area.
    void Zoom_About(int steps, POINT at);
    // A zoom about the point at of the view: the scroll follows where the
    // zoom changed (a fraction of a wheel's notch changes nothing yet).
    void Zoom_Keeping(POINT at,
                      const std::function<Viewport::Point(Viewport::Point, Viewport::Point)>& zoom);
    // The zoom at which the whole picture fits the scroll box.
    void Zoom_To_Fit();
    // The window's keys: Ctrl+Plus, Ctrl+Minus, Ctrl+0 and Ctrl+9. True when
    // the message was one of them, and done.
    bool Handle_Key(const MSG& message);
    // A picture or map dropped on the window or named on the command line.
    void Open_File(const std::filesystem::path& file);
    // The font the buttons take at the window's scaling.
    HFONT Font() const { return font_; }

private:
    template <class Owner>
    friend LRESULT CALLBACK Owner_Procedure(HWND window, UINT message, WPARAM w, LPARAM l);
    LRESULT Handle_Message(UINT message, WPARAM w, LPARAM l);
    void Build_Layout();
    // The layout's pixels at 100 % scaling, at the window's scaling.
    int Scaled(int pixels) const { return MulDiv(pixels, int(dpi_), 96); }
    // Places a control at a box of the client area's pixels.
    static void Move_To(HWND control, const LayoutBox& box);
    void Place_Controls();
    // The controls that follow the client area's size.
    void Follow_Client_Size();
    void Set_Font();
    // A key on the focused display: the keyboard's frame moved or its cell
    // picked, and the frame kept in view; whether it was one of the frame's.
    bool Display_Key(const char* name, bool control);
    // The choices below the display, handed to the commands and kept for the next run.
    void Take_Load_Choices();

    void Show_Caption(const std::string& caption) override;
    void Display_Changed(bool resized) override;
    void Swatch_Changed() override;
    void Pause(int milliseconds) override { pause_(milliseconds); }
    void Show_Status(const std::string& text) override;
    void Show_Progress(int percent) override;
    void Work_Done() override;

    HWND form_ = nullptr;
    UINT dpi_ = 96;
    HFONT font_ = nullptr;
    std::unique_ptr<Panel> panel_;
    std::function<void(int)> pause_;
    HCURSOR cursorBeforeWork_ = nullptr;
    bool working_ = false;
    bool fitSizeIsOne_ = true;
};
