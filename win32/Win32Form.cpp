#include "Win32Form.h"

#include "Text.h"
#include "WindowClass.h"

#include <string>

namespace {

const wchar_t FormClass[] = L"GridmosaForm";
constexpr COLORREF Silver = RGB(192, 192, 192);

// The window's frame: a resizable border, a caption and a close button.
constexpr DWORD FormStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN;

enum ButtonId { SelectDirId = 101, LoadId, LoadargbId, SaveargbId, SetTransparentId };

UINT Window_Dpi(HWND window)
{
    // GetDpiForWindow is Windows 10's; looked up so that the program still
    // starts where it is missing, at 100 %.
    using GetDpi = UINT(WINAPI*)(HWND);
    static const auto getDpi = reinterpret_cast<GetDpi>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    const UINT dpi = getDpi ? getDpi(window) : 0;
    return dpi ? dpi : 96;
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
    const DWORD length = GetModuleFileNameW(nullptr, program, 32768);
    Commands.FormCreate(std::filesystem::path(std::wstring(program, length)).parent_path());
}

Win32Form::~Win32Form()
{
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
    form_ = CreateWindowExW(WS_EX_CONTROLPARENT, FormClass, L"", FormStyle, 186, 129, 799, 566,
                            nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    Attach(form_, this);
    dpi_ = Window_Dpi(form_);

    panel_ = std::make_unique<Panel>(form_, Silver);
    Panel1 = panel_->Handle();
    // Created in tab order: Load Image first, then the others from the left.
    auto button = [this](const wchar_t* caption, ButtonId id) {
        return CreateWindowExW(0, L"BUTTON", caption,
                               WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 0, 0,
                               Panel1, HMENU(INT_PTR(id)), GetModuleHandleW(nullptr), nullptr);
    };
    ButtLoad = button(L"Load Image", LoadId);
    ButtSelectDir = button(L"Select Directory", SelectDirId);
    ButtLoadargb = button(L"Load ARGB", LoadargbId);
    ButtSaveargb = button(L"Save ARGB", SaveargbId);
    ButtSetTransparent = button(L"Set Transparent", SetTransparentId);
    ImgTransparent = std::make_unique<ImageControl>(Panel1, Commands.ImgTransparent, 0, 0);

    ScrollBox1 = std::make_unique<ScrollBox>(form_, 0, 0, 0, 0, 749, 470);
    ImageEvents display;
    display.Moved = [this](int x, int y) { Commands.ImgPixMouseMove(x, y); };
    display.Clicked = [this] { Commands.Run(&FormCommands::ImgPixClick); };
    ImgPix = std::make_unique<ImageControl>(ScrollBox1->Handle(), Commands.ImgPix, 0, 0,
                                            std::move(display));
    Place_Controls();
    Set_Font();
}

void Win32Form::Place_Controls()
{
    // The client area is 799 x 566 at 100 %; the window is as large as that takes.
    RECT frame{0, 0, Scaled(799), Scaled(566)};
    using AdjustForDpi = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
    static const auto adjust = reinterpret_cast<AdjustForDpi>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "AdjustWindowRectExForDpi")));
    if (adjust)
        adjust(&frame, FormStyle, FALSE, WS_EX_CONTROLPARENT, dpi_);
    else
        AdjustWindowRectEx(&frame, FormStyle, FALSE, WS_EX_CONTROLPARENT);
    SetWindowPos(form_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

    MoveWindow(Panel1, Scaled(8), Scaled(8), Scaled(789), Scaled(47), TRUE);
    const struct {
        HWND button;
        int left;
    } buttons[] = {{ButtSelectDir, 9},
                   {ButtLoad, 112},
                   {ButtLoadargb, 216},
                   {ButtSaveargb, 320},
                   {ButtSetTransparent, 424}};
    for (const auto& b : buttons)
        MoveWindow(b.button, Scaled(b.left), Scaled(9), Scaled(101), Scaled(23), TRUE);
    // The swatch and the display show their pixels one to one: only their places scale.
    SetWindowPos(ImgTransparent->Handle(), nullptr, Scaled(528), Scaled(8), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    MoveWindow(ScrollBox1->Handle(), Scaled(8), Scaled(57), Scaled(789), Scaled(500), TRUE);
    ScrollBox1->Hold(ImgPix->Handle(), Scaled(9), Scaled(10));
}

void Win32Form::Set_Font()
{
    // The system's message font at the window's scaling, for the buttons.
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    LOGFONTW font = metrics.lfMessageFont;
    font.lfHeight = MulDiv(font.lfHeight, int(dpi_), 96);
    const HFONT old = font_;
    font_ = CreateFontIndirectW(&font);
    for (HWND button : {ButtSelectDir, ButtLoad, ButtLoadargb, ButtSaveargb, ButtSetTransparent})
        SendMessageW(button, WM_SETFONT, WPARAM(font_), TRUE);
    if (old)
        DeleteObject(old);
}

LRESULT Win32Form::Handle_Message(UINT message, WPARAM w, LPARAM l)
{
    switch (message) {
    case WM_COMMAND:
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
            default:
                break;
            }
            return 0;
        }
        break;
    case 0x02E0: {  // WM_DPICHANGED: the window moved to a monitor of another scaling
        dpi_ = HIWORD(w);
        const RECT* suggested = reinterpret_cast<const RECT*>(l);
        SetWindowPos(form_, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        Place_Controls();
        Set_Font();
        return 0;
    }
    case WM_CLOSE:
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
