#pragma once
// What the window's commands ask of the window that shows them: the toolkit's
// part (widgets, painting, the caption). The commands hold the pixels.

#include <string>

class FormView {
public:
    virtual ~FormView() = default;
    // The caption, UTF-8, to be shown as it is.
    virtual void Show_Caption(const std::string& caption) = 0;
    // The display's pixels changed; with resized, also its size.
    virtual void Display_Changed(bool resized) = 0;
    // The swatch's pixels changed.
    virtual void Swatch_Changed() = 0;
    // Shows the display as it is now, then waits: the pause before a save,
    // during which the window does not respond.
    virtual void Pause(int milliseconds) = 0;
    // The status bar's text, UTF-8.
    virtual void Show_Status(const std::string& text) = 0;
    // A long load is under way (percent 0 to 100): the window shows it and
    // paints, with a busy pointer, but takes no command until Work_Done.
    virtual void Show_Progress(int percent) = 0;
    virtual void Work_Done() = 0;
};
