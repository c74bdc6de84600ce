#pragma once
// What every window of the program's own classes shares: the class registered
// once, and the messages of each window routed to the object that owns it.

#include <windows.h>

// Registers the class once, with DefWindowProcW until Attach gives a window
// its owner's procedure.
inline void Register_Window_Class(const wchar_t* name, HBRUSH background, HICON icon = nullptr,
                                  UINT style = 0)
{
    WNDCLASSEXW type{};
    type.cbSize = sizeof type;
    type.style = style;
    type.lpfnWndProc = DefWindowProcW;
    type.hInstance = GetModuleHandleW(nullptr);
    type.hIcon = icon;
    type.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // the arrow
    type.hbrBackground = background;
    type.lpszClassName = name;
    RegisterClassExW(&type);  // a second registration fails harmlessly
}

// Hands window's messages to owner->Handle_Message; once the owner has let go
// (Detach), to DefWindowProcW.
template <class Owner>
LRESULT CALLBACK Owner_Procedure(HWND window, UINT message, WPARAM w, LPARAM l)
{
    auto* owner = reinterpret_cast<Owner*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    return owner ? owner->Handle_Message(message, w, l) : DefWindowProcW(window, message, w, l);
}

template <class Owner> void Attach(HWND window, Owner* owner)
{
    SetWindowLongPtrW(window, GWLP_USERDATA, LONG_PTR(owner));
    SetWindowLongPtrW(window, GWLP_WNDPROC, LONG_PTR(&Owner_Procedure<Owner>));
}

// The window no longer reaches its owner, and is destroyed if it still exists.
inline void Detach_And_Destroy(HWND window)
{
    if (!IsWindow(window))
        return;
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    DestroyWindow(window);
}
