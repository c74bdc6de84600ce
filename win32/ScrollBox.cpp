/*
 * Scrolls one child window by moving it inside a parent that clips it. The bars, the keys and
 * plain wheel turns all end in Scroll_To, which clamps the position, sets both bars, moves the
 * child and then reports a change through Scrolled. Set_Bars takes the ranges from the child's
 * window size and the box's client area, so Follow_Child has to run after either of them changes;
 * WM_SIZE does this for the box itself.
 */
#include "ScrollBox.h"

#include "WindowClass.h"

#include <windowsx.h>

#include <algorithm>

namespace {

const wchar_t ClassName[] = L"GridmosaScrollBox";
constexpr int LineStep = 20;  // pixels per arrow click or key press

int Child_Extent(HWND child, bool horizontal)
{
    // With no child the area stays zero, and so does the extent. The rectangle is in screen
    // coordinates, so only its differences are of use.
    RECT area{};
    if (child)
        GetWindowRect(child, &area);
    return horizontal ? area.right - area.left : area.bottom - area.top;
}

}  // namespace

ScrollBox::ScrollBox(HWND parent, int left, int top, int width, int height, int pageX, int pageY)
    : pageX_(pageX), pageY_(pageY)
{
    Register_Window_Class(ClassName, GetSysColorBrush(COLOR_BTNFACE));
    // The child it holds is the tab stop (the display takes the keyboard).
    window_ = CreateWindowExW(
        WS_EX_CONTROLPARENT, ClassName, L"",
        WS_CHILD | WS_VISIBLE | WS_BORDER | WS_CLIPCHILDREN | WS_HSCROLL | WS_VSCROLL, left, top,
        width, height, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    Attach(window_, this);
    Set_Bars();
}

ScrollBox::~ScrollBox()
{
    Detach_And_Destroy(window_);
}

void ScrollBox::Hold(HWND child, int marginX, int marginY)
{
    child_ = child;
    marginX_ = marginX;
    marginY_ = marginY;
    Follow_Child();
}

void ScrollBox::Follow_Child()
{
    // The ranges come first; then the old position goes through Scroll_To to be brought back
    // inside. A box at 300 whose greatest position shrank to 100 ends at 100.
    Set_Bars();
    Scroll_To(x_, y_);
}

void ScrollBox::Set_Bars()
{
    // Showing or hiding a bar resizes the client area, which comes back here
    // through WM_SIZE: the second pass sees the final size.
    if (settingBars_)
        return;
    settingBars_ = true;
    for (int pass = 0; pass < 2; ++pass) {
        RECT client;
        GetClientRect(window_, &client);
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_RANGE | SIF_PAGE;
        // The range includes its last value, hence the - 1. For 800 pixels of content and a client
        // width of 500, the bar's greatest position is 799 - 500 + 1 = 300, the same as maxX in
        // Scroll_To.
        info.nMax = marginX_ + Child_Extent(child_, true) - 1;
        info.nPage = UINT(client.right);
        SetScrollInfo(window_, SB_HORZ, &info, TRUE);
        info.nMax = marginY_ + Child_Extent(child_, false) - 1;
        info.nPage = UINT(client.bottom);
        SetScrollInfo(window_, SB_VERT, &info, TRUE);
    }
    settingBars_ = false;
}

void ScrollBox::Scroll_To(int x, int y)
{
    RECT client;
    GetClientRect(window_, &client);
    // Content smaller than the box would give a negative limit; 0 keeps it at its margin and gives
    // std::clamp a valid range.
    const int maxX = std::max(0, marginX_ + Child_Extent(child_, true) - int(client.right));
    const int maxY = std::max(0, marginY_ + Child_Extent(child_, false) - int(client.bottom));
    const int wasX = x_, wasY = y_;
    x_ = std::clamp(x, 0, maxX);
    y_ = std::clamp(y, 0, maxY);
    SetScrollPos(window_, SB_HORZ, x_, TRUE);
    SetScrollPos(window_, SB_VERT, y_, TRUE);
    if (child_)
        SetWindowPos(child_, nullptr, marginX_ - x_, marginY_ - y_, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // A call that leaves the position as it was reports nothing, so an owner that changes only the
    // margin has to pass the news on itself.
    if ((x_ != wasX || y_ != wasY) && Scrolled)
        Scrolled(x_, y_);
}

void ScrollBox::Scroll(int bar, int request)
{
    const bool horizontal = bar == SB_HORZ;
    const int at = horizontal ? x_ : y_, page = horizontal ? pageX_ : pageY_;
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    // SIF_ALL brings nTrackPos, the full 32-bit thumb position; the scroll message itself carries
    // only 16 bits of it.
    info.fMask = SIF_ALL;
    GetScrollInfo(window_, bar, &info);
    int to = at;
    switch (request) {
    case SB_LINEUP:
        to = at - LineStep;
        break;
    case SB_LINEDOWN:
        to = at + LineStep;
        break;
    case SB_PAGEUP:
        to = at - page;
        break;
    case SB_PAGEDOWN:
        to = at + page;
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        to = info.nTrackPos;
        break;
    case SB_TOP:
        to = 0;
        break;
    // nMax lies beyond the greatest position, and Scroll_To clamps it to the end.
    case SB_BOTTOM:
        to = info.nMax;
        break;
    default:
        return;
    }
    // The other direction is given its present position, so it stays put.
    Scroll_To(horizontal ? to : x_, horizontal ? y_ : to);
}

LRESULT ScrollBox::Handle_Message(UINT message, WPARAM w, LPARAM l)
{
    switch (message) {
    case WM_HSCROLL:
        Scroll(SB_HORZ, LOWORD(w));
        return 0;
    case WM_VSCROLL:
        Scroll(SB_VERT, LOWORD(w));
        return 0;
    case WM_SIZE:
        Follow_Child();
        return 0;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL: {
        // Lines per notch as the user set them; Shift turns the wheel sideways.
        UINT lines = 3;
        SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
        const bool sideways = message == WM_MOUSEHWHEEL || (GET_KEYSTATE_WPARAM(w) & MK_SHIFT);
        if (message == WM_MOUSEWHEEL && (GET_KEYSTATE_WPARAM(w) & MK_CONTROL) && Ctrl_Wheel) {
            POINT at{GET_X_LPARAM(l), GET_Y_LPARAM(l)};  // on the screen
            ScreenToClient(window_, &at);
            Ctrl_Wheel(GET_WHEEL_DELTA_WPARAM(w), at);  // the commands add up fractions
            return 0;
        }
        // A positive turn means up on the vertical wheel but right on the horizontal one. Negating
        // the latter lets both subtract their notches below.
        wheelRest_ += GET_WHEEL_DELTA_WPARAM(w) * (message == WM_MOUSEHWHEEL ? -1 : 1);
        // Only whole notches scroll, and the rest is carried over with its sign: three turns of 50
        // make 150, which is one notch of 120 with 30 left.
        const int notches = wheelRest_ / WHEEL_DELTA;
        wheelRest_ -= notches * WHEEL_DELTA;
        // With three lines a notch this is 3 * 20 = 60 pixels; the page setting moves by a whole
        // page step instead.
        const int step =
            lines == WHEEL_PAGESCROLL ? (sideways ? pageX_ : pageY_) : int(lines) * LineStep;
        if (sideways)
            Scroll_To(x_ - notches * step, y_);
        else
            Scroll_To(x_, y_ - notches * step);
        return 0;
    }
    // Dialog-style keyboard handling asks this before it uses the arrows to move between controls;
    // the answer leaves them to WM_KEYDOWN.
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    case WM_KEYDOWN: {
        const bool control = GetKeyState(VK_CONTROL) < 0;
        switch (w) {
        case VK_LEFT:
            Scroll(SB_HORZ, SB_LINEUP);
            break;
        case VK_RIGHT:
            Scroll(SB_HORZ, SB_LINEDOWN);
            break;
        case VK_UP:
            Scroll(SB_VERT, SB_LINEUP);
            break;
        case VK_DOWN:
            Scroll(SB_VERT, SB_LINEDOWN);
            break;
        case VK_PRIOR:
            Scroll(control ? SB_HORZ : SB_VERT, SB_PAGEUP);
            break;
        case VK_NEXT:
            Scroll(control ? SB_HORZ : SB_VERT, SB_PAGEDOWN);
            break;
        case VK_HOME:
            Scroll(control ? SB_VERT : SB_HORZ, SB_TOP);
            break;
        case VK_END:
            Scroll(control ? SB_VERT : SB_HORZ, SB_BOTTOM);
            break;
        default:
            return DefWindowProcW(window_, message, w, l);
        }
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_PARENTNOTIFY:
        // A click in the box or on the display gives the box the keyboard.
        if (message == WM_LBUTTONDOWN || LOWORD(w) == WM_LBUTTONDOWN)
            SetFocus(window_);
        return DefWindowProcW(window_, message, w, l);
    default:
        return DefWindowProcW(window_, message, w, l);
    }
}

void ScrollBox::Show_Square(int x, int y, int side)
{
    RECT client;
    GetClientRect(window_, &client);
    // The least move that shows [first, last] in room pixels from position.
    const auto kept = [](int first, int last, int position, int room) {
        // In a room of 100 at position 0, a square over 90 to 109 moves it to 109 + 1 - 100 = 10.
        // The minimum below then covers a square that starts before the view, and lets the near
        // edge win when the square is larger than the room.
        if (last >= position + room)
            position = last + 1 - room;
        return std::min(position, first);
    };
    Scroll_To(kept(x, x + side - 1, x_, int(client.right)),
              kept(y, y + side - 1, y_, int(client.bottom)));
}
