#pragma once
// A panel: a plain window of one colour inside a single-line border, whose
// buttons' clicks go to its parent.

#include <windows.h>

class Panel {
public:
    Panel(HWND parent, COLORREF colour);
    ~Panel();
    Panel(const Panel&) = delete;
    Panel& operator=(const Panel&) = delete;

    HWND Handle() const { return window_; }

private:
    template <class Owner>
    friend LRESULT CALLBACK Owner_Procedure(HWND window, UINT message, WPARAM w, LPARAM l);
    LRESULT Handle_Message(UINT message, WPARAM w, LPARAM l);

    HWND window_ = nullptr;
    HBRUSH brush_;
};
