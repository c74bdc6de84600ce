#include "Panel.h"

#include "WindowClass.h"

namespace {

const wchar_t ClassName[] = L"GridmosaPanel";

}  // namespace

Panel::Panel(HWND parent, COLORREF colour) : brush_(CreateSolidBrush(colour))
{
    Register_Window_Class(ClassName, nullptr);  // painted with its border
    window_ = CreateWindowExW(WS_EX_CONTROLPARENT, ClassName, L"",
                              WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0, parent, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    Attach(window_, this);
}

Panel::~Panel()
{
    Detach_And_Destroy(window_);
    DeleteObject(brush_);
}

LRESULT Panel::Handle_Message(UINT message, WPARAM w, LPARAM l)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        const HDC dc = BeginPaint(window_, &paint);
        RECT all;
        GetClientRect(window_, &all);
        FillRect(dc, &all, brush_);
        FrameRect(dc, &all, HBRUSH(GetStockObject(BLACK_BRUSH)));
        EndPaint(window_, &paint);
        return 0;
    }
    case WM_CTLCOLORBTN:
        return LRESULT(brush_);  // the buttons' corners in the panel's colour
    case WM_CTLCOLORSTATIC: {
        // A check box's background and text cell in the panel's colour.
        LOGBRUSH colour{};
        GetObjectW(brush_, sizeof colour, &colour);
        SetBkColor(HDC(w), colour.lbColor);
        return LRESULT(brush_);
    }
    case WM_COMMAND:
        // The buttons are the panel's: their clicks are the parent's to handle.
        return SendMessageW(GetParent(window_), message, w, l);
    default:
        return DefWindowProcW(window_, message, w, l);
    }
}
