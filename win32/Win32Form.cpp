/*
 * Builds the main window out of native controls and joins it to the commands. Push-button clicks
 * and dropped files run through Commands.Run, and the form's own methods show the caption, status,
 * progress and changed pixels. Build_Layout makes the controls once, Place_Controls scales the
 * window and its contents for the DPI, and Follow_Client_Size places what depends on the window's
 * size. The view counts scroll positions from the display's corner and the scroll box from outside
 * the margin, so the scaled margin is subtracted on the way to the view and added on the way back.
 */
#include "Win32Form.h"

#include "FormState.h"
#include "Text.h"
#include "ViewKeys.h"
#include "WindowClass.h"

#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>
#include <string>

namespace {

const wchar_t FormClass[] = L"GridmosaForm";
constexpr COLORREF Silver = RGB(192, 192, 192);

// The window's frame: a resizable border, a caption and a close button.
constexpr DWORD FormStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN;

// An id comes back in the low word of WM_COMMAND, where Handle_Message picks the action by it, so
// the ids must stay distinct.
enum ButtonId {
    SelectDirId = 101,
    LoadId,
    LoadargbId,
    SaveargbId,
    SetTransparentId,
    ShowTransparentId,
    TransparentFromPictureId,
    FitOnLoadId,
    FitSizeId,
    DitherOnLoadId
};

using FormLayout::ClientHeight;
using FormLayout::ClientWidth;
using FormLayout::DisplayLeft;
using FormLayout::DisplayTop;
using FormLayout::MinimumHeight;
using FormLayout::MinimumWidth;

UINT Window_Dpi(HWND window)
{
    // GetDpiForWindow is Windows 10's; looked up so that the program still
    // starts where it is missing, at 100 %.
    using GetDpi = UINT(WINAPI*)(HWND);
    static const auto getDpi = reinterpret_cast<GetDpi>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    // GetDpiForWindow gives 0 for a window that is not valid. That case and the missing function
    // both end at 96, so no size is scaled by zero.
    const UINT dpi = getDpi ? getDpi(window) : 0;
    return dpi ? dpi : 96;
}

// A key pressed with Ctrl as the web names it, for the commands' table; null
// for others.
const char* Control_Key_Name(WPARAM key)
{
    // The virtual key codes of letters and digits are those of the upper-case characters, with or
    // without Shift. The keypad's keys are folded in here, so the commands' table need not know of
    // them.
    switch (key) {
    case 'Z':
        return "z";
    case VK_OEM_PLUS:
        return "=";  // the plus key unshifted
    case VK_ADD:
        return "+";
    case VK_OEM_MINUS:
    case VK_SUBTRACT:
        return "-";
    case '0':
    case VK_NUMPAD0:
        return "0";
    case '9':
    case VK_NUMPAD9:
        return "9";
    default:
        return nullptr;
    }
}

// A push button or a check box (style), placed later.
HWND Make_Button(HWND parent, const wchar_t* caption, ButtonId id, DWORD style)
{
    // For a child window the menu argument carries its id. The zero size stands until
    // Place_Controls or Follow_Client_Size moves the button.
    return CreateWindowExW(0, L"BUTTON", caption, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, 0, 0,
                           0, 0, parent, HMENU(INT_PTR(id)), GetModuleHandleW(nullptr), nullptr);
}

bool Checked(HWND box)
{
    return SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Set_Checked(HWND box, bool on)
{
    // Setting the mark by message sends no BN_CLICKED, so a caller that wants the commands to know
    // has to call Take_Load_Choices itself.
    SendMessageW(box, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

}  // namespace

Win32Form::Win32Form(TDialogs& dialogs) : Commands(*this, dialogs)
{
    pause_ = [this](int milliseconds) {
        // Show the redrawn display before the window stops responding.
        UpdateWindow(ImgPix->Handle());
        Sleep(DWORD(milliseconds));
    };
    Register_Window_Class(FormClass, GetSysColorBrush(COLOR_BTNFACE),
                          LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1)));
    Build_Layout();
    wchar_t program[32768];
    // The length leaves out the terminator. If the call fails it is 0, and the folder handed to
    // FormCreate is empty.
    const DWORD length = GetModuleFileNameW(nullptr, program, 32768);
    // This comes after Build_Layout, so that whatever the commands show while starting finds its
    // controls in place.
    Commands.FormCreate(std::filesystem::path(std::wstring(program, length)).parent_path());
}

Win32Form::~Win32Form()
{
    // What lies inside goes before the window that holds it: the display before the scroll box,
    // the swatch before the panel, and all of them before the form. The font goes last, when the
    // controls that draw with it are gone.
    ImgPix.reset();
    ScrollBox1.reset();
    ImgTransparent.reset();
    panel_.reset();
    Detach_And_Destroy(form_);
    if (font_)
        DeleteObject(font_);
}

void Win32Form::Build_Layout()
{
    form_ = CreateWindowExW(WS_EX_CONTROLPARENT | WS_EX_ACCEPTFILES, FormClass, L"", FormStyle, 186,
                            129, ClientWidth, ClientHeight, nullptr, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
    Attach(form_, this);
    // The DPI can be asked only of a window that exists, so the form is created at its unscaled
    // size and Place_Controls corrects that below.
    dpi_ = Window_Dpi(form_);

    panel_ = std::make_unique<Panel>(form_, Silver);
    Panel1 = panel_->Handle();
    // Created in tab order: Load Image first, then the others from the left.
    ButtLoad = Make_Button(Panel1, L"Load Image", LoadId, BS_PUSHBUTTON);
    ButtSelectDir = Make_Button(Panel1, L"Select Directory", SelectDirId, BS_PUSHBUTTON);
    ButtLoadargb = Make_Button(Panel1, L"Load ARGB", LoadargbId, BS_PUSHBUTTON);
    ButtSaveargb = Make_Button(Panel1, L"Save ARGB", SaveargbId, BS_PUSHBUTTON);
    ButtSetTransparent = Make_Button(Panel1, L"Set Transparent", SetTransparentId, BS_PUSHBUTTON);
    ShowTransparent = Make_Button(Panel1, L"Show transparent", ShowTransparentId, BS_AUTOCHECKBOX);
    ImageEvents swatch;
    swatch.DoubleClicked = [this] { Commands.Run(&FormCommands::Choose_Swatch_Colour); };
    swatch.Key = [this](const char* name, bool control) {
        // Only the key that View_Key maps to Pick opens the colour choice; for any other the
        // answer is that it was not taken.
        if (View_Key(name, control) != ViewKey::Pick)
            return false;
        Commands.Run(&FormCommands::Choose_Swatch_Colour);
        return true;
    };
    ImgTransparent =
        std::make_unique<ImageControl>(Panel1, Commands.ImgTransparent, 0, 0, std::move(swatch));

    // Created without a size, which Follow_Client_Size gives it later. The last two numbers are
    // the page steps in pixels, across and down.
    ScrollBox1 = std::make_unique<ScrollBox>(form_, 0, 0, 0, 0, 749, 470);
    ScrollBox1->Ctrl_Wheel = [this](int units, POINT at) {
        Zoom_Keeping(at, [&](Viewport::Point scroll, Viewport::Point pointer) {
            return Commands.View.Zoom_By_Wheel(units, scroll, pointer);
        });
    };
    // The commands keep the pointer's place in the view: a scroll moves the
    // cell under it, and the pick, without any motion of the pointer.
    ScrollBox1->Scrolled = [this](int x, int y) {
        Commands.View.View_Scrolled(x - Scaled(DisplayLeft), y - Scaled(DisplayTop));
    };
    ImageEvents display;
    display.Moved = [this](int x, int y) { Commands.View.Pointer_At(x, y); };
    display.Left = [this] { Commands.View.Pointer_Left(); };
    display.Clicked = [this] { Commands.Run(&FormCommands::ImgPixClick); };
    display.Key = [this](const char* name, bool control) { return Display_Key(name, control); };
    display.Focus = [this](bool focused) { Commands.View.Show_Frame(focused); };
    // The parent is the scroll box and not the form, so the box clips the display and can move it
    // once Hold has named it as the child.
    ImgPix = std::make_unique<ImageControl>(ScrollBox1->Handle(), Commands.ImgPix, 0, 0,
                                            std::move(display));
    ImgPix->Show_As_Display(&Commands.View);
    // Choices that change what Load Image makes of a picture, kept between runs.
    TransparentFromPicture =
        Make_Button(form_, L"Transparent from picture", TransparentFromPictureId, BS_AUTOCHECKBOX);
    FitOnLoad = Make_Button(form_, L"Fit", FitOnLoadId, BS_AUTOCHECKBOX);
    FitSize = CreateWindowExW(
        0, L"COMBOBOX", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN, 0, 0,
        0, 0, form_, HMENU(INT_PTR(FitSizeId)), GetModuleHandleW(nullptr), nullptr);
    for (const std::string& size : FormCommands::Offered_Fit_Sizes())
        SendMessageW(FitSize, CB_ADDSTRING, 0, LPARAM(Wide(size).c_str()));
    DitherOnLoad = Make_Button(form_, L"Dither", DitherOnLoadId, BS_AUTOCHECKBOX);
    // The kept choices go into the controls first, and Take_Load_Choices then reads them as it
    // would a user's change. A kept size that is not one is therefore marked from the start.
    const LoadChoices kept = Commands.Keep_Choices_In(keptChoices_);
    Set_Checked(TransparentFromPicture, kept.FromPicture);
    Set_Checked(FitOnLoad, kept.Fit);
    Set_Checked(DitherOnLoad, kept.Dither);
    SetWindowTextW(FitSize, Wide(kept.FitSize).c_str());
    Take_Load_Choices();
    // The status's parts come most wanted first: what does not fit is cut at
    // the end, with an ellipsis.
    StatusBar = CreateWindowExW(
        0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX | SS_ENDELLIPSIS,
        0, 0, 0, 0, form_, nullptr, GetModuleHandleW(nullptr), nullptr);
    // The controls must all exist by now, since placing them and setting the font go through the
    // whole set.
    Place_Controls();
    Set_Font();
}

void Win32Form::Place_Controls()
{
    // The client area is 799 x 612 at 100 %; the window is as large as that
    // takes, and no larger than the screen's work area.
    RECT frame{0, 0, Scaled(ClientWidth), Scaled(ClientHeight)};
    using AdjustForDpi = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
    static const auto adjust = reinterpret_cast<AdjustForDpi>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "AdjustWindowRectExForDpi")));
    // The newer call measures the border and caption at the window's own DPI; the older one does
    // not take a DPI and serves where the newer is missing.
    if (adjust)
        adjust(&frame, FormStyle, FALSE, WS_EX_CONTROLPARENT, dpi_);
    else
        AdjustWindowRectEx(&frame, FormStyle, FALSE, WS_EX_CONTROLPARENT);
    RECT placed;
    GetWindowRect(form_, &placed);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(form_, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& room = monitor.rcWork;
    const int width = std::min<int>(frame.right - frame.left, room.right - room.left);
    const int height = std::min<int>(frame.bottom - frame.top, room.bottom - room.top);
    // The right edge is fitted first and the left edge has the last word. In a work area from 0 to
    // 1366, a window 1000 wide placed at 500 moves to min(500, 366) = 366.
    const int left = std::max<int>(room.left, std::min<int>(placed.left, room.right - width));
    const int top = std::max<int>(room.top, std::min<int>(placed.top, room.bottom - height));
    SetWindowPos(form_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);

    // The order here is that of FormLayout::ButtonLefts, from the left, and not the order of
    // creation: the index pairs each button with its place.
    const HWND buttons[] = {ButtSelectDir, ButtLoad, ButtLoadargb, ButtSaveargb,
                            ButtSetTransparent};
    for (std::size_t i = 0; i < std::size(buttons); ++i)
        MoveWindow(buttons[i], Scaled(FormLayout::ButtonLefts[i]), Scaled(FormLayout::ButtonTop),
                   Scaled(FormLayout::ButtonWidth), Scaled(FormLayout::ButtonHeight), TRUE);
    // The swatch and the display show their pixels one to one: only their places scale.
    const LayoutBox& swatch = FormLayout::Swatch;
    SetWindowPos(ImgTransparent->Handle(), nullptr, Scaled(swatch.Left), Scaled(swatch.Top), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ImgTransparent->Show_Stretched(Scaled(swatch.Width), Scaled(swatch.Height));
    const LayoutBox& check = FormLayout::ShowTransparent;
    MoveWindow(ShowTransparent, Scaled(check.Left), Scaled(check.Top), Scaled(check.Width),
               Scaled(check.Height), TRUE);
    ScrollBox1->Hold(ImgPix->Handle(), Scaled(DisplayLeft), Scaled(DisplayTop));
    // Hold reports a scroll only when the position changed, yet the view is told the position less
    // the margin. At position 0, a margin that grows from 20 to 30 changes that from -20 to -30,
    // so the view is told here in any case. Scrolled must be set before this runs, since calling
    // an empty std::function throws.
    ScrollBox1->Scrolled(ScrollBox1->Position_X(), ScrollBox1->Position_Y());  // its margin now
    // SetWindowPos brings a WM_SIZE only if the size changed; this call places the controls for a
    // new DPI even when the window stays as large as it was.
    Follow_Client_Size();
}

void Win32Form::Follow_Client_Size()
{
    // A size message that comes before the box is made, or after the destructor has let it go, has
    // nothing to place.
    if (!ScrollBox1)
        return;
    RECT client;
    GetClientRect(form_, &client);
    // These places are already in pixels for the given DPI, so they go to Move_To without Scaled.
    const FormPlaces places = Form_Places(client.right, client.bottom, int(dpi_));
    Move_To(Panel1, places.Panel);
    // Resizing the box sends it a WM_SIZE of its own, which refits its bars and its position.
    Move_To(ScrollBox1->Handle(), places.View);
    Move_To(TransparentFromPicture, places.TransparentFromPicture);
    Move_To(FitOnLoad, places.FitOnLoad);
    // A drop-down's height is its list's too: the box itself takes the font's.
    LayoutBox fitSize = places.FitSize;
    fitSize.Height = Scaled(120);
    Move_To(FitSize, fitSize);
    Move_To(DitherOnLoad, places.DitherOnLoad);
    Move_To(StatusBar, places.Status);
}

void Win32Form::Move_To(HWND control, const LayoutBox& box)
{
    MoveWindow(control, box.Left, box.Top, box.Width, box.Height, TRUE);
}

void Win32Form::Take_Load_Choices()
{
    // Room for 63 characters and the terminator; a longer entry is cut there before it is judged.
    wchar_t text[64] = {};
    GetWindowTextW(FitSize, text, 64);
    const std::wstring size(text);
    // A size that is not one is shown in red, and fits nothing until mended.
    const bool sizeIsOne = Commands.Set_Load_Choices(
        Checked(TransparentFromPicture), Checked(FitOnLoad), Utf8(size), Checked(DitherOnLoad));
    // The colour depends only on this verdict, so typing repaints the field only when the verdict
    // turns. The field's edit box is a child window, which RDW_ALLCHILDREN reaches and
    // InvalidateRect on the drop-down does not.
    if (sizeIsOne != fitSizeIsOne_) {
        fitSizeIsOne_ = sizeIsOne;
        InvalidateRect(FitSize, nullptr, TRUE);
        RedrawWindow(FitSize, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    }
}

void Win32Form::Set_Font()
{
    // The system's message font at the window's scaling, for the buttons. The
    // plain query gives it already scaled to the system's own scaling: the
    // per-scaling query (Windows 10) gives it for the window's.
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    using ForDpi = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);
    static const auto forDpi = reinterpret_cast<ForDpi>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "SystemParametersInfoForDpi")));
    if (!forDpi || !forDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi_))
        SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    // The controls keep the font's handle, not a copy of the font. The old one may be deleted only
    // after each of them has been given the new one.
    const HFONT old = font_;
    font_ = CreateFontIndirectW(&metrics.lfMessageFont);
    for (HWND control :
         {ButtSelectDir, ButtLoad, ButtLoadargb, ButtSaveargb, ButtSetTransparent, ShowTransparent,
          TransparentFromPicture, FitOnLoad, FitSize, DitherOnLoad, StatusBar})
        SendMessageW(control, WM_SETFONT, WPARAM(font_), TRUE);
    if (old)
        DeleteObject(old);
}

// A case that returns has dealt with the message; one that breaks leaves it to DefWindowProcW at
// the end.
LRESULT Win32Form::Handle_Message(UINT message, WPARAM w, LPARAM l)
{
    switch (message) {
    case WM_COMMAND:
        // The fit size typed, or chosen from its list (whose text is set
        // only after the selection is told).
        if (LOWORD(w) == FitSizeId && HIWORD(w) == CBN_EDITCHANGE) {
            Take_Load_Choices();
            return 0;
        }
        if (LOWORD(w) == FitSizeId && HIWORD(w) == CBN_SELCHANGE) {
            wchar_t text[64] = {};
            // The entry is copied only if it fits 63 characters and a terminator. With no
            // selection or a longer entry the text stays empty, and the field is emptied.
            const LRESULT chosen = SendMessageW(FitSize, CB_GETCURSEL, 0, 0);
            if (chosen != CB_ERR && SendMessageW(FitSize, CB_GETLBTEXTLEN, WPARAM(chosen), 0) < 64)
                SendMessageW(FitSize, CB_GETLBTEXT, WPARAM(chosen), LPARAM(text));
            SetWindowTextW(FitSize, text);
            Take_Load_Choices();
            return 0;
        }
        if (HIWORD(w) == BN_CLICKED) {
            switch (LOWORD(w)) {
            case SelectDirId:
                Commands.Run(&FormCommands::ButtSelectDirClick);
                break;
            case LoadId:
                Commands.Run(&FormCommands::ButtLoadClick);
                break;
            case LoadargbId:
                Commands.Run(&FormCommands::ButtLoadargbClick);
                break;
            case SaveargbId:
                Commands.Run(&FormCommands::ButtSaveargbClick);
                break;
            case SetTransparentId:
                Commands.Run(&FormCommands::ButtSetTransparentClick);
                break;
            case ShowTransparentId:
                // An automatic check box has already changed its mark when the click arrives. The
                // command is a toggle, so it runs only where the mark and the commands' state
                // differ; running it when they agree would set them apart.
                if ((SendMessageW(ShowTransparent, BM_GETCHECK, 0, 0) == BST_CHECKED) !=
                    Commands.ShowTransparent)
                    Commands.Run(&FormCommands::Toggle_Show_Transparent);
                break;
            case TransparentFromPictureId:
            case FitOnLoadId:
            case DitherOnLoadId:
                Take_Load_Choices();
                break;
            default:
                break;
            }
            return 0;
        }
        break;
    case 0x02E0: {  // WM_DPICHANGED: the window moved to a monitor of another scaling
        // The new DPI must be stored first: SetWindowPos below sends a WM_SIZE, and
        // Follow_Client_Size lays the controls out with dpi_.
        dpi_ = HIWORD(w);
        const RECT* suggested = reinterpret_cast<const RECT*>(l);
        SetWindowPos(form_, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        Place_Controls();
        Set_Font();
        return 0;
    }
    case WM_SIZE:
        Follow_Client_Size();
        return 0;
    case WM_CTLCOLOREDIT:
        // The fit size's own edit box (the drop-down passes its message on).
        if (!fitSizeIsOne_ && (HWND(l) == FitSize || GetParent(HWND(l)) == FitSize)) {
            // The background colour goes behind the letters and the brush fills the rest of the
            // field, so both have to be the same colour. A system colour brush belongs to the
            // system and is not deleted.
            SetTextColor(HDC(w), NotASizeColour);
            SetBkColor(HDC(w), GetSysColor(COLOR_WINDOW));
            return LRESULT(GetSysColorBrush(COLOR_WINDOW));
        }
        break;
    case WM_GETMINMAXINFO: {
        // Every button and the switch stay reachable.
        RECT frame{0, 0, Scaled(MinimumWidth), Scaled(MinimumHeight)};
        AdjustWindowRectEx(&frame, FormStyle, FALSE, WS_EX_CONTROLPARENT);
        auto* limits = reinterpret_cast<MINMAXINFO*>(l);
        // The limit is for the whole window, while the minimum is for the client area; the frame
        // makes up the difference.
        limits->ptMinTrackSize = {frame.right - frame.left, frame.bottom - frame.top};
        return 0;
    }
    case WM_DROPFILES: {
        const HDROP drop = HDROP(w);
        // Without a buffer the call gives the length of the name, less its terminator. Index 0
        // takes the first file; others dropped with it are left.
        const UINT length = DragQueryFileW(drop, 0, nullptr, 0);
        std::wstring file(length, L'\0');
        // The string has its own terminator after the last character, and the extra 1 lets the
        // call write its null there. Passing length alone would cut off the last character.
        if (length > 0)
            DragQueryFileW(drop, 0, file.data(), length + 1);
        // This frees the drop's memory, so the name is copied before it, and the file is opened
        // only afterwards.
        DragFinish(drop);
        if (length > 0)
            Open_File(std::filesystem::path(file));
        return 0;
    }
    case WM_SETCURSOR:
        // A control passes this message to its parent before it sets its own pointer; TRUE ends
        // the matter there, so the hourglass stays over the controls too.
        if (working_) {
            SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(32514)));  // the hourglass
            return TRUE;
        }
        break;
    case WM_CLOSE:
        // Returning without DestroyWindow keeps the window open. The request is dropped, not kept
        // for later, so the user has to close again after the load.
        if (Commands.Busy())
            return 0;  // a load is under way
        // This sends WM_DESTROY, which posts the quit message that ends the message loop.
        DestroyWindow(form_);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(form_, message, w, l);
}

void Win32Form::Show_Caption(const std::string& caption)
{
    SetWindowTextW(form_, Wide(caption).c_str());
}

// The commands change pixels before the controls exist (the buffers are the
// commands'): nothing to show until then.
void Win32Form::Display_Changed(bool resized)
{
    if (!ImgPix)
        return;
    if (resized) {
        // The display takes its new size first, because the scroll box measures the child's window
        // to set its bars and its range.
        ImgPix->Follow_Size();
        ScrollBox1->Follow_Child();
    }
    ImgPix->Repaint();
}

void Win32Form::Swatch_Changed()
{
    if (ImgTransparent)
        ImgTransparent->Repaint();
}

// Handle_Key passes 1 to zoom in, -1 to zoom out and 0 for the actual size. The point is in the
// scroll box's client pixels.
void Win32Form::Zoom_About(int steps, POINT at)
{
    Zoom_Keeping(at, [&](Viewport::Point scroll, Viewport::Point pointer) {
        return Commands.View.Zoom_About(steps, scroll, pointer);
    });
}

void Win32Form::Zoom_Keeping(
    POINT at, const std::function<Viewport::Point(Viewport::Point, Viewport::Point)>& zoom)
{
    // The zoom callback changes DisplayZoom itself, so the old value has to be kept before it is
    // called.
    const Zoom before = Commands.View.DisplayZoom;
    // With the box at 50 and a margin of 20 the callback is given 30; if it answers 80, the box
    // scrolls to 100.
    const Viewport::Point kept = zoom({ScrollBox1->Position_X() - Scaled(DisplayLeft),
                                       ScrollBox1->Position_Y() - Scaled(DisplayTop)},
                                      {at.x, at.y});
    if (Commands.View.DisplayZoom == before)
        return;  // a fraction of a notch: nothing moves yet
    // Scroll_To clamps by the child's present size, so the display must have taken its new size by
    // now; with the old size, a position reached by zooming in could be cut short.
    ScrollBox1->Scroll_To(kept.X + Scaled(DisplayLeft), kept.Y + Scaled(DisplayTop));
}

void Win32Form::Zoom_To_Fit()
{
    RECT room;
    // The client area leaves out the bars now showing. The margin comes off below, as the display
    // starts that far in.
    GetClientRect(ScrollBox1->Handle(), &room);
    Commands.Run([&] {
        Commands.View.Zoom_To_Fit(room.right - Scaled(DisplayLeft),
                                  room.bottom - Scaled(DisplayTop));
    });
}

// Takes Ctrl keys for the form and the windows inside it before they are dispatched; true means
// the key has been acted on. Keys for other windows, such as a dialog's, are refused, and so are
// keys without Ctrl, which Display_Key gets through the display control.
bool Win32Form::Handle_Key(const MSG& message)
{
    if (message.message != WM_KEYDOWN || GetKeyState(VK_CONTROL) >= 0 ||
        (message.hwnd != form_ && !IsChild(form_, message.hwnd)))
        return false;
    RECT box;
    GetClientRect(ScrollBox1->Handle(), &box);
    // A key has no place on the display, so the zoom is about the middle of the box.
    const POINT middle{box.right / 2, box.bottom / 2};
    const char* name = Control_Key_Name(message.wParam);
    const std::optional<ViewKey> key = name ? View_Key(name, true) : std::nullopt;
    if (!key)
        return false;
    switch (*key) {
    case ViewKey::ZoomIn:
        Zoom_About(1, middle);
        return true;
    case ViewKey::ZoomOut:
        Zoom_About(-1, middle);
        return true;
    case ViewKey::ZoomActual:
        Zoom_About(0, middle);
        return true;
    case ViewKey::ZoomFit:
        Zoom_To_Fit();
        return true;
    case ViewKey::Undo: {
        // In a text field (the fit size's), Ctrl+Z is the field's own.
        wchar_t kind[16] = {};
        // The drop-down's inner field is a window of the class Edit. Refusing the key lets it go
        // on to that field, while anywhere else it undoes the last Set Transparent.
        GetClassNameW(message.hwnd, kind, 16);
        if (lstrcmpiW(kind, L"Edit") == 0)
            return false;
        Commands.Run(&FormCommands::Undo_Set_Transparent);
        return true;
    }
    default:
        return false;
    }
}

bool Win32Form::Display_Key(const char* name, bool control)
{
    const std::optional<ViewKey> key = View_Key(name, control);
    // Set inside the lambda, so it stays false for an unknown key and wherever the command does
    // not run to its end.
    bool handled = false;
    if (key)
        Commands.Run([&] { handled = Commands.View.Frame_Key(*key); });
    if (handled) {
        // The frame kept in view.
        const Viewport::Square frame = Commands.View.Frame_Square();
        // The frame's square counts from the display's corner, and the box's positions from
        // outside the margin, so the margin is added. The side is not scaled, as the display's
        // pixels are shown one to one.
        ScrollBox1->Show_Square(frame.Left + Scaled(DisplayLeft), frame.Top + Scaled(DisplayTop),
                                frame.Side);
    }
    return handled;
}

void Win32Form::Open_File(const std::filesystem::path& file)
{
    // A relative path is completed from the current directory. That can throw, and inside the
    // lambda it does so within Run, as a failure of the command itself would.
    Commands.Run([&] { Commands.Open_File_Given(std::filesystem::absolute(file)); });
}

void Win32Form::Show_Status(const std::string& text)
{
    // Build_Layout hands over the load choices before it makes the status bar, so a text that
    // comes that early has nowhere to go and is dropped.
    if (StatusBar)
        SetWindowTextW(StatusBar, Wide(text).c_str());
}

void Win32Form::Show_Progress(int percent)
{
    // Only the first report of a load saves the pointer. A later one would save the hourglass, and
    // Work_Done would then put that back.
    if (!working_) {
        working_ = true;
        cursorBeforeWork_ = SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(32514)));
    }
    // u8string gives char8_t, which std::string does not take directly; the bytes are copied over
    // unchanged and stay UTF-8, as Show_Status expects.
    const std::u8string name = ImageFileName.filename().u8string();
    Show_Status("Loading " + std::string(name.begin(), name.end()) + ": " +
                std::to_string(percent) + " %");
    // The window paints meanwhile; clicks and keys wait in the queue, and the
    // commands take none until the load is done.
    MSG message;
    // The filter takes out paint messages alone, so a posted click, key or close stays queued for
    // the main loop.
    while (PeekMessageW(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE))
        DispatchMessageW(&message);
    UpdateWindow(form_);
}

void Win32Form::Work_Done()
{
    // A command that reported no progress saved no pointer, so there is none to put back.
    if (working_)
        SetCursor(cursorBeforeWork_);
    working_ = false;
}
