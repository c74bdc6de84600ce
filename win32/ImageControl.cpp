/*
 * Shows a pixel buffer in a child window and turns that window's mouse, keyboard and focus
 * messages into calls of the owner's handlers. The buffer is held by reference and read again at
 * each painting, so a change to its pixels shows once Repaint has marked the window and WM_PAINT
 * arrives. The sizing methods set the window's size, while Paint picks between stretched, rendered
 * by the view, and copied as it is. A click spans several messages, joined by the pressed state
 * and the mouse capture.
 */
#include "ImageControl.h"

#include "Viewport.h"
#include "WindowClass.h"

#include <windowsx.h>

#include <algorithm>
#include <vector>

namespace {

const wchar_t ClassName[] = L"GridmosaImage";

// Rows of XRGB words as a top-down DIB: Windows' 32-bit BGRX pixels.
BITMAPINFO Top_Down_Rows(int width, int height)
{
    // The negative height puts the first row at the top. At 32 bits a pixel, rows need no padding,
    // so a plain array of width x height words fits.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// A virtual key as the web names it, for the commands' table; null for others.
const char* Key_Name(WPARAM key)
{
    switch (key) {
    case VK_LEFT:
        return "ArrowLeft";
    case VK_RIGHT:
        return "ArrowRight";
    case VK_UP:
        return "ArrowUp";
    case VK_DOWN:
        return "ArrowDown";
    case VK_RETURN:
        return "Enter";
    case VK_SPACE:
        return " ";
    default:
        return nullptr;
    }
}

}  // namespace

ImageControl::ImageControl(HWND parent, PixelBuffer& pixels, int left, int top, ImageEvents events)
    : pixels_(pixels), events_(std::move(events))
{
    Register_Window_Class(ClassName, nullptr, nullptr, CS_DBLCLKS);
    // Asks events_, not the parameter, which has been moved from by now.
    const DWORD style = WS_CHILD | WS_VISIBLE | (events_.Key ? WS_TABSTOP : 0);
    window_ = CreateWindowExW(0, ClassName, L"", style, left, top, pixels.Width(), pixels.Height(),
                              parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    Attach(window_, this);
}

ImageControl::~ImageControl()
{
    Detach_And_Destroy(window_);
}

// Keeps the pointer, so the view must outlive its use here; null goes back to the plain copy.
void ImageControl::Show_As_Display(const Viewport* view)
{
    display_ = view;
    Follow_Size();
}

void ImageControl::Follow_Size()
{
    const Zoom zoom = display_ ? display_->DisplayZoom : Zoom{};
    SetWindowPos(window_, nullptr, 0, 0, Zoomed_Length(pixels_.Width(), zoom),
                 Zoomed_Length(pixels_.Height(), zoom), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ImageControl::Show_Stretched(int width, int height)
{
    // Nothing sets this back, and Paint tests it before the view, so a stretched control stays
    // stretched.
    stretched_ = true;
    SetWindowPos(window_, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Repaint();
}

void ImageControl::Repaint()
{
    InvalidateRect(window_, nullptr, FALSE);
}

LRESULT ImageControl::Handle_Message(UINT message, WPARAM w, LPARAM l)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        const HDC dc = BeginPaint(window_, &paint);
        Paint(dc, paint.rcPaint);
        EndPaint(window_, &paint);
        return 0;
    }
    case WM_PRINTCLIENT: {
        RECT all;
        GetClientRect(window_, &all);
        Paint(HDC(w), all);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;  // every pixel is painted
    case WM_MOUSEMOVE: {
        // Told when the pointer leaves: WM_MOUSELEAVE, asked for anew after each.
        TRACKMOUSEEVENT leave{sizeof leave, TME_LEAVE, window_, 0};
        TrackMouseEvent(&leave);
        // The coordinates are signed: while the mouse is captured they can be negative or past the
        // control's edge.
        if (events_.Moved)
            events_.Moved(GET_X_LPARAM(l), GET_Y_LPARAM(l));
        return 0;
    }
    case WM_MOUSELEAVE:
        if (events_.Left)
            events_.Left();
        return 0;
    case WM_LBUTTONDOWN:
        pressed_ = true;
        // With the capture, a release outside the control still arrives here and ends the press.
        SetCapture(window_);
        if (events_.Key)
            SetFocus(window_);
        return 0;
    case WM_GETDLGCODE: {
        if (!events_.Key)
            break;
        // The arrows, Space and Enter are the control's, not the dialog
        // navigation's; Tab still moves on.
        const auto* key = reinterpret_cast<const MSG*>(l);
        if (key && key->message == WM_KEYDOWN && key->wParam == VK_RETURN)
            return DLGC_WANTMESSAGE;
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    }
    case WM_KEYDOWN:
        if (events_.Key) {
            // Keys without a name and keys the handler declines both go on to the parent.
            if (const char* name = Key_Name(w);
                name && events_.Key(name, GetKeyState(VK_CONTROL) < 0))
                return 0;
            // The rest (Page Down, Home, ...) scroll the box that holds it.
            return SendMessageW(GetParent(window_), message, w, l);
        }
        break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        if (events_.Focus)
            events_.Focus(message == WM_SETFOCUS);
        return 0;
    case WM_LBUTTONUP: {
        // Read before ReleaseCapture, which sends WM_CAPTURECHANGED and so clears pressed_ itself.
        const bool wasPressed = pressed_;
        pressed_ = false;
        ReleaseCapture();
        RECT all;
        GetClientRect(window_, &all);
        const POINT at{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
        if (wasPressed && PtInRect(&all, at) && events_.Clicked)
            events_.Clicked();
        return 0;
    }
    // Comes in place of the second WM_LBUTTONDOWN, so a double-click inside calls Clicked,
    // DoubleClicked, then Clicked again at the second release.
    case WM_LBUTTONDBLCLK:
        // The second press of a double-click is a press too.
        pressed_ = true;
        SetCapture(window_);
        if (events_.DoubleClicked)
            events_.DoubleClicked();
        return 0;
    // If another window takes the capture in mid-press, the later release is no click.
    case WM_CAPTURECHANGED:
        pressed_ = false;
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window_, message, w, l);
}

void ImageControl::Paint(HDC dc, const RECT& area) const
{
    if (stretched_ && pixels_.Width() > 0 && pixels_.Height() > 0) {
        RECT all;
        GetClientRect(window_, &all);
        const BITMAPINFO info = Top_Down_Rows(pixels_.Width(), pixels_.Height());
        StretchDIBits(dc, 0, 0, all.right, all.bottom, 0, 0, pixels_.Width(), pixels_.Height(),
                      pixels_.Row(0), &info, DIB_RGB_COLORS, SRCCOPY);
        return;
    }
    if (display_ && !display_->Drawn_As_Is()) {
        // Zoomed, with the key or the keyboard's frame drawn: the screen pixels of the
        // area, painted one for one.
        const int width = area.right - area.left, height = area.bottom - area.top;
        // Also keeps a negative length from becoming a huge vector size.
        if (width <= 0 || height <= 0)
            return;
        std::vector<std::uint32_t> shown(std::size_t(width) * std::size_t(height));
        display_->Render(area.left, area.top, width, height, shown.data(), width);
        const BITMAPINFO info = Top_Down_Rows(width, height);
        SetDIBitsToDevice(dc, area.left, area.top, DWORD(width), DWORD(height), 0, 0, 0,
                          UINT(height), shown.data(), &info, DIB_RGB_COLORS);
        return;
    }
    const int top = std::max<int>(area.top, 0),
              bottom = std::min<int>(area.bottom, pixels_.Height());
    const int left = std::max<int>(area.left, 0),
              right = std::min<int>(area.right, pixels_.Width());
    if (top < bottom && left < right) {
        // The rows of the area as a top-down DIB of their own.
        const BITMAPINFO info = Top_Down_Rows(pixels_.Width(), bottom - top);
        // The DIB keeps the buffer's full width so that its rows line up. For a 100 x 80 buffer
        // and the area (10, 20) to (60, 50), it is 30 rows from Row(20), and 50 x 30 pixels are
        // copied from column 10.
        SetDIBitsToDevice(dc, left, top, DWORD(right - left), DWORD(bottom - top), left, 0, 0,
                          UINT(bottom - top), pixels_.Row(top), &info, DIB_RGB_COLORS);
    }
    // Black where the buffer does not reach, should the control ever be larger.
    const int saved = SaveDC(dc);
    // Leaves the pixels just copied out of the fill: a 100 x 80 buffer in a 120 x 80 control gets
    // black only in columns 100 to 119. The clipping is restored afterwards, as under
    // WM_PRINTCLIENT the device context is the sender's.
    ExcludeClipRect(dc, 0, 0, pixels_.Width(), pixels_.Height());
    FillRect(dc, &area, HBRUSH(GetStockObject(BLACK_BRUSH)));
    RestoreDC(dc, saved);
}
