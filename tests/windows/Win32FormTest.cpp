// The Windows window on a screen (under Wine, a virtual X display): its
// geometry read back from each control, and its commands driven through its
// real buttons and mouse messages with scripted dialogs, the display and the
// swatch read back from the screen.

#include "ColourCodecs.h"
#include "FormState.h"
#include "PictureFixtures.h"
#include "ScriptedDialogs.h"
#include "TempFolder.h"
#include "Win32Dialogs.h"
#include "Win32Form.h"
#include "WorkingImage.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Box {
    int left, top, width, height;
    bool operator==(const Box&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Box& box)
{
    return out << "(" << box.left << ", " << box.top << ") " << box.width << " x " << box.height;
}

// A control's place in its parent's client area.
Box In_Parent(HWND control)
{
    RECT area;
    GetWindowRect(control, &area);
    MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&area), 2);
    return {area.left, area.top, area.right - area.left, area.bottom - area.top};
}

std::wstring Text_Of(HWND window)
{
    wchar_t text[512];
    return std::wstring(text, std::size_t(GetWindowTextW(window, text, 512)));
}

// A noise picture of width x height, 8-bit RGB, with its pixels as XRGB words.
struct NoisePicture {
    Bytes png;
    std::vector<std::uint32_t> xrgb;
};
NoisePicture Noise(int width, int height)
{
    NoisePicture picture;
    Bytes rows;
    std::uint32_t seed = 12345;
    for (int y = 0; y < height; ++y) {
        rows.push_back(0);
        for (int x = 0; x < width; ++x) {
            std::uint32_t word = 0;
            for (int channel = 0; channel < 3; ++channel) {
                seed = seed * 1664525u + 1013904223u;
                rows.push_back(std::uint8_t(seed >> 24));
                word = (word << 8) | (seed >> 24);
            }
            picture.xrgb.push_back(word);
        }
    }
    picture.png = Png_File(width, height, 8, 2, rows);
    return picture;
}

class Win32FormTest : public testing::Test {
protected:
    Win32FormTest()
    {
        ImageFileName.clear();
        MapFileName.clear();
        PictureLoaded = false;
        form = std::make_unique<Win32Form>(dialogs);
        form->Set_Pause([](int) {});
        ShowWindow(form->Handle(), SW_SHOWNORMAL);
        Settle();
    }

    // Handles what is queued and lets every window paint.
    void Settle()
    {
        for (int round = 0; round < 5; ++round) {
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
            RedrawWindow(form->Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
            Sleep(20);
        }
    }
    void Press(HWND button)
    {
        SendMessageW(button, BM_CLICK, 0, 0);
        Settle();
    }
    // The pointer moved to display pixel (x, y), then a left click there.
    void Click_Display(int x, int y)
    {
        const HWND display = form->ImgPix->Handle();
        // The pointer itself there too, as a user's is: the display is told
        // when the pointer leaves it, and forgets the cell then.
        POINT at{x, y};
        ClientToScreen(display, &at);
        SetCursorPos(at.x, at.y);
        SendMessageW(display, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
        SendMessageW(display, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        SendMessageW(display, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        Settle();
    }
    // What the screen shows of a control: width x height pixels from its
    // top-left, as XRGB words.
    std::vector<std::uint32_t> On_Screen(HWND control, int width, int height)
    {
        const HDC screen = GetDC(control);
        const HDC memory = CreateCompatibleDC(screen);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        const HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        const HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
        GdiFlush();
        std::vector<std::uint32_t> pixels(static_cast<const std::uint32_t*>(bits),
                                          static_cast<const std::uint32_t*>(bits) + width * height);
        for (std::uint32_t& pixel : pixels)
            pixel &= 0xFFFFFF;
        SelectObject(memory, old);
        DeleteObject(bitmap);
        DeleteDC(memory);
        ReleaseDC(control, screen);
        return pixels;
    }
    void Write(const std::string& name, const Bytes& bytes) { Write_Bytes(folder / name, bytes); }
    // Load Image of a picture written as name: true when no error was shown.
    bool Load_Picture(const std::string& name, const Bytes& file)
    {
        Write(name, file);
        dialogs.Answers.push_back(folder / name);
        Press(form->ButtLoad);
        return dialogs.Errors.empty();
    }
    Bytes Read(const std::string& name) { return Read_Bytes(folder / name); }

    TempFolder folder;
    ScriptedDialogs dialogs;
    std::unique_ptr<Win32Form> form;
};

TEST_F(Win32FormTest, OpensWithTheLayoutsGeometry)
{
    RECT client;
    GetClientRect(form->Handle(), &client);
    EXPECT_EQ(client.right, 799);
    EXPECT_EQ(client.bottom, 612);  // with the choices and the status bar below the scroll box
    EXPECT_EQ(Text_Of(form->Handle()), L"Gridmosa : Image to STM32F7 Discovery MMBasic Map file "
                                       L"converter version " GRIDMOSA_VERSION);
    EXPECT_EQ(In_Parent(form->Panel1), (Box{8, 8, 789, 47}));
    const struct {
        HWND button;
        const wchar_t* caption;
        int left;
    } buttons[] = {{form->ButtSelectDir, L"Select Directory", 9},
                   {form->ButtLoad, L"Load Image", 112},
                   {form->ButtLoadargb, L"Load ARGB", 216},
                   {form->ButtSaveargb, L"Save ARGB", 320},
                   {form->ButtSetTransparent, L"Set Transparent", 424}};
    for (const auto& b : buttons) {
        EXPECT_EQ(Text_Of(b.button), b.caption);
        EXPECT_EQ(GetParent(b.button), form->Panel1);
        EXPECT_EQ(In_Parent(b.button), (Box{b.left, 9, 101, 23}));
    }
    // Tab order: Load Image first, then the others from the left.
    EXPECT_EQ(GetNextDlgTabItem(form->Panel1, form->ButtLoad, FALSE), form->ButtSelectDir);
    EXPECT_EQ(GetNextDlgTabItem(form->Panel1, form->ButtSelectDir, FALSE), form->ButtLoadargb);
    EXPECT_EQ(In_Parent(form->ImgTransparent->Handle()), (Box{528, 8, 29, 28}));
    EXPECT_EQ(In_Parent(form->ScrollBox1->Handle()), (Box{8, 57, 789, 500}));
    EXPECT_EQ(In_Parent(form->ImgPix->Handle()), (Box{9, 10, 740, 460}));
    EXPECT_EQ(In_Parent(form->TransparentFromPicture), (Box{8, 560, 200, 21}));
    EXPECT_EQ(Text_Of(form->TransparentFromPicture), L"Transparent from picture");
    EXPECT_EQ(In_Parent(form->FitOnLoad), (Box{216, 560, 44, 21}));
    EXPECT_EQ(In_Parent(form->DitherOnLoad), (Box{372, 560, 70, 21}));
    EXPECT_EQ(In_Parent(form->FitSize).left, 262);
    EXPECT_EQ(On_Screen(form->ImgPix->Handle(), 740, 460),
              std::vector<std::uint32_t>(740 * 460, 0));
    EXPECT_EQ(On_Screen(form->ImgTransparent->Handle(), 29, 28),
              std::vector<std::uint32_t>(29 * 28, 0));
}

TEST_F(Win32FormTest, LoadPickSetSaveAndLoadThroughTheButtons)
{
    const NoisePicture picture = Noise(37, 23);
    ASSERT_TRUE(Load_Picture("noise.png", picture.png)) << dialogs.Errors[0];
    EXPECT_EQ(Text_Of(form->Handle()), (folder.Path() / "noise.png").native());
    EXPECT_EQ(In_Parent(form->ImgPix->Handle()), (Box{9, 10, 37, 23}));
    std::vector<std::uint32_t> expected;
    for (const std::uint32_t word : picture.xrgb)
        expected.push_back(rgb565_to_xrgb32(xrgb32_to_rgb565(word)) & 0xFFFFFF);
    EXPECT_EQ(On_Screen(form->ImgPix->Handle(), 37, 23), expected);

    Click_Display(5, 7);
    const std::uint16_t picked = xrgb32_to_rgb565(picture.xrgb[7 * 37 + 5]);
    EXPECT_EQ(On_Screen(form->ImgTransparent->Handle(), 29, 28),
              std::vector<std::uint32_t>(29 * 28, rgb565_to_xrgb32(picked) & 0xFFFFFF));
    Press(form->ButtSetTransparent);
    EXPECT_EQ(TranspColor, picked);
    Press(form->ButtSaveargb);
    ASSERT_TRUE(dialogs.Errors.empty()) << dialogs.Errors[0];
    Bytes map = {37, 0, 23, 0};
    for (const std::uint32_t word : picture.xrgb) {
        const std::uint16_t cell = xrgb32_to_rgb565(word);
        const std::uint16_t stored = rgb565_to_argb1555(cell, picked);
        map.push_back(std::uint8_t(stored));
        map.push_back(std::uint8_t(stored >> 8));
    }
    EXPECT_EQ(Read("noise.map"), map);

    // A map of another size, shown as its words say.
    Write("small.map", {2, 0, 1, 0, 0x00, 0xFC, 0x1F, 0x00});
    dialogs.Answers.push_back(folder / "small.map");
    Press(form->ButtLoadargb);
    ASSERT_TRUE(dialogs.Errors.empty()) << dialogs.Errors[0];
    EXPECT_EQ(Text_Of(form->Handle()), (folder.Path() / "small.map").native());
    EXPECT_EQ(In_Parent(form->ImgPix->Handle()), (Box{9, 10, 2, 1}));
    EXPECT_EQ(On_Screen(form->ImgPix->Handle(), 2, 1),
              (std::vector<std::uint32_t>{0xF80000, 0x0000F8}));
}

TEST_F(Win32FormTest, RefusedPictureShowsItsMessageAndChangesNothing)
{
    const NoisePicture picture = Noise(4, 3);
    Write("cut.png", Bytes(picture.png.begin(), picture.png.end() - 20));
    Write("cut.map", {1, 0, 1, 0, 0x1F, 0x80});
    dialogs.Answers.push_back(folder / "cut.png");
    Press(form->ButtLoad);
    ASSERT_EQ(dialogs.Errors.size(), 1u);
    const std::u8string name = (folder.Path() / "cut.png").u8string();
    EXPECT_NE(dialogs.Errors[0].find(std::string(name.begin(), name.end())), std::string::npos)
        << dialogs.Errors[0];
    Press(form->ButtSaveargb);
    EXPECT_EQ(dialogs.Messages.back(), "No picture is loaded");
    EXPECT_EQ(Read("cut.map"), (Bytes{1, 0, 1, 0, 0x1F, 0x80}));
    EXPECT_EQ(On_Screen(form->ImgPix->Handle(), 740, 460),
              std::vector<std::uint32_t>(740 * 460, 0));
    EXPECT_EQ(Text_Of(form->Handle()), L"Gridmosa : Image to STM32F7 Discovery MMBasic Map file "
                                       L"converter version " GRIDMOSA_VERSION);

    Write("wide.png", Png_File(5001, 1, 8, 0, {}));
    dialogs.Answers.push_back(folder / "wide.png");
    Press(form->ButtLoad);
    EXPECT_EQ(dialogs.Messages.back(), "Wrong Image size: 5001 x 1, larger than 5000 x 5000");
}

// A display larger than the box scrolls by the layout's page steps, by the
// wheel and by the keyboard; the pixel under the pointer is still the one picked.
TEST_F(Win32FormTest, LargeDisplayScrollsAndClicksPickThePixelUnderThePointer)
{
    const NoisePicture picture = Noise(1600, 1200);
    ASSERT_TRUE(Load_Picture("large.png", picture.png)) << dialogs.Errors[0];
    const HWND box = form->ScrollBox1->Handle();
    SendMessageW(box, WM_VSCROLL, SB_PAGEDOWN, 0);
    SendMessageW(box, WM_HSCROLL, SB_PAGEDOWN, 0);
    Settle();
    EXPECT_EQ(form->ScrollBox1->Position_Y(), 470);
    EXPECT_EQ(form->ScrollBox1->Position_X(), 749);
    EXPECT_EQ(In_Parent(form->ImgPix->Handle()), (Box{9 - 749, 10 - 470, 1600, 1200}));

    SendMessageW(box, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);  // one notch up
    Settle();
    EXPECT_LT(form->ScrollBox1->Position_Y(), 470);
    SendMessageW(box, WM_KEYDOWN, VK_HOME, 0);
    Settle();
    EXPECT_EQ(form->ScrollBox1->Position_X(), 0);

    // Display pixel (300, 600) sits wherever the box scrolled it.
    Click_Display(300, 600);
    const std::uint16_t picked = xrgb32_to_rgb565(picture.xrgb[600 * 1600 + 300]);
    EXPECT_EQ(On_Screen(form->ImgTransparent->Handle(), 29, 28),
              std::vector<std::uint32_t>(29 * 28, rgb565_to_xrgb32(picked) & 0xFFFFFF));

    // The click gave the display the keyboard: Right then Enter picks the
    // next pixel along, and the frame is shown.
    EXPECT_EQ(GetFocus(), form->ImgPix->Handle());
    for (const WPARAM key : {WPARAM(VK_RIGHT), WPARAM(VK_RETURN)}) {
        MSG message{form->ImgPix->Handle(), WM_KEYDOWN, key, 0, 0, {}};
        if (!IsDialogMessageW(form->Handle(), &message))
            DispatchMessageW(&message);
    }
    Settle();
    const std::uint16_t next = xrgb32_to_rgb565(picture.xrgb[600 * 1600 + 301]);
    EXPECT_EQ(On_Screen(form->ImgTransparent->Handle(), 29, 28),
              std::vector<std::uint32_t>(29 * 28, rgb565_to_xrgb32(next) & 0xFFFFFF));
    EXPECT_EQ(form->Commands.View.Frame().X, 301);
    EXPECT_TRUE(form->Commands.View.FrameShown());
}

// Keys with Ctrl, by the commands' table, as the message loop hands them to
// the window: Plus zooms in, Z takes back the last Set Transparent.
TEST_F(Win32FormTest, ControlKeysZoomAndUndo)
{
    ASSERT_TRUE(Load_Picture("noise.png", Noise(6, 4).png)) << dialogs.Errors[0];
    const std::uint16_t before = TranspColor;
    Press(form->ButtSetTransparent);         // the swatch's colour, black: the same key
    dialogs.Colours.push_back(0x00FF00FFu);  // magenta, as a COLORREF
    form->Commands.Run(&FormCommands::Choose_Swatch_Colour);
    Press(form->ButtSetTransparent);
    ASSERT_EQ(TranspColor, 0xF81F);
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    const auto press = [this](WPARAM key) {
        return form->Handle_Key(MSG{form->Handle(), WM_KEYDOWN, key, 0, 0, {}});
    };
    EXPECT_TRUE(press(VK_OEM_PLUS));
    EXPECT_EQ(form->Commands.View.DisplayZoom, (Zoom{2, 1}));
    // In the fit size's text field, Ctrl+Z is the field's own.
    const HWND sizeField = FindWindowExW(form->FitSize, nullptr, L"Edit", nullptr);
    ASSERT_NE(sizeField, nullptr);
    EXPECT_FALSE(form->Handle_Key(MSG{sizeField, WM_KEYDOWN, 'Z', 0, 0, {}}));
    EXPECT_EQ(TranspColor, 0xF81F);
    EXPECT_TRUE(press('Z'));
    EXPECT_EQ(TranspColor, before);
    EXPECT_FALSE(press('Q'));
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
    EXPECT_FALSE(press('Z'));  // without Ctrl, a key for the control that has the focus
}

// A dialog that cannot be shown is no cancel: the command stops with the
// system's reason. (COM is not started on this test's thread, so the folder
// dialog cannot be made.)
TEST(Win32DialogsTest, AFolderDialogThatCannotBeMadeSaysWhyInsteadOfCancelled)
{
    Win32Dialogs dialogs;
    TSelectDirectoryDialog folder;
    try {
        dialogs.Execute(folder);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        const std::string text = error.what();
        EXPECT_EQ(text.rfind("The folder dialog could not be shown: ", 0), 0u) << text;
        EXPECT_NE(text.find("(0x800401F0)"), std::string::npos) << text;  // CO_E_NOTINITIALIZED
    }
}

// The wheel scrolls the box and the pointer does not move: a click picks the
// pixel now under it, and the status bar names that one.
TEST_F(Win32FormTest, AClickAfterAScrollWithoutMotionPicksThePixelNowUnderThePointer)
{
    const NoisePicture picture = Noise(60, 1200);
    ASSERT_TRUE(Load_Picture("tall.png", picture.png)) << dialogs.Errors[0];
    const HWND display = form->ImgPix->Handle();
    POINT at{20, 30};
    ClientToScreen(display, &at);
    SetCursorPos(at.x, at.y);
    SendMessageW(display, WM_MOUSEMOVE, 0, MAKELPARAM(20, 30));
    Settle();
    ASSERT_EQ(std::make_pair(int(MouseX), int(MouseY)), std::make_pair(20, 30));
    form->ScrollBox1->Scroll_To(0, form->ScrollBox1->Position_Y() + 50);
    Settle();
    // The same screen point, 50 pixels further down the display now.
    SendMessageW(display, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 80));
    SendMessageW(display, WM_LBUTTONUP, 0, MAKELPARAM(20, 80));
    Settle();
    EXPECT_EQ(std::make_pair(int(MouseX), int(MouseY)), std::make_pair(20, 80));
    const std::uint16_t picked = xrgb32_to_rgb565(picture.xrgb[80 * 60 + 20]);
    EXPECT_EQ(On_Screen(form->ImgTransparent->Handle(), 1, 1)[0],
              rgb565_to_xrgb32(picked) & 0xFFFFFF);
    const std::wstring status = Text_Of(form->StatusBar);
    EXPECT_EQ(status.rfind(L"(20, 80)", 0), 0u) << std::string(status.begin(), status.end());
}

// The window at the display scaling the test runs at (the test command runs
// this test at 96, 144 and 192 dpi): every caption's text inside its button,
// the layout scaled, the display still one screen pixel a cell.
TEST_F(Win32FormTest, CaptionsFitTheirButtonsAtThisScaling)
{
    const UINT dpi = GetDpiForWindow(form->Handle());
    auto scaled = [dpi](int pixels) { return MulDiv(pixels, int(dpi), 96); };
    std::printf("at %u dpi\n", dpi);
    const HDC dc = GetDC(form->ButtLoad);
    const HGDIOBJ old = SelectObject(dc, form->Font());
    const std::vector<HWND> checkBoxes = {form->ShowTransparent, form->TransparentFromPicture,
                                          form->FitOnLoad, form->DitherOnLoad};
    for (HWND control : {form->ButtSelectDir, form->ButtLoad, form->ButtLoadargb,
                         form->ButtSaveargb, form->ButtSetTransparent, form->ShowTransparent,
                         form->TransparentFromPicture, form->FitOnLoad, form->DitherOnLoad}) {
        const std::wstring caption = Text_Of(control);
        SIZE text{};
        GetTextExtentPoint32W(dc, caption.c_str(), int(caption.size()), &text);
        RECT inside;
        GetClientRect(control, &inside);
        // A push button's caption needs its frame around it; a check box's its box beside it.
        const bool checkBox =
            std::find(checkBoxes.begin(), checkBoxes.end(), control) != checkBoxes.end();
        const int room = checkBox ? inside.right - GetSystemMetrics(SM_CXMENUCHECK) - scaled(4)
                                  : inside.right - scaled(6);
        EXPECT_LE(text.cx, room) << std::string(caption.begin(), caption.end()) << " at " << dpi
                                 << " dpi";
        EXPECT_LE(text.cy, inside.bottom) << std::string(caption.begin(), caption.end());
    }
    SelectObject(dc, old);
    ReleaseDC(form->ButtLoad, dc);
    EXPECT_EQ(In_Parent(form->ButtLoad), (Box{scaled(112), scaled(9), scaled(101), scaled(23)}));
    // The swatch scales with the buttons beside it, its colour over all of it.
    EXPECT_EQ(In_Parent(form->ImgTransparent->Handle()),
              (Box{scaled(528), scaled(8), scaled(29), scaled(28)}));
    form->Commands.ImgTransparent.Fill(0x00336699);
    form->ImgTransparent->Repaint();
    Settle();
    EXPECT_EQ(On_Screen(form->ImgTransparent->Handle(), scaled(29), scaled(28)),
              std::vector<std::uint32_t>(std::size_t(scaled(29) * scaled(28)), 0x996633u));
    const NoisePicture picture = Noise(7, 5);
    ASSERT_TRUE(Load_Picture("noise.png", picture.png)) << dialogs.Errors[0];
    EXPECT_EQ(In_Parent(form->ImgPix->Handle()), (Box{scaled(9), scaled(10), 7, 5}));
}

TEST_F(Win32FormTest, ViewFollowsTheWindowAndStopsAtAMinimum)
{
    SetWindowPos(form->Handle(), nullptr, 0, 0, 1100, 800, SWP_NOMOVE | SWP_NOZORDER);
    Settle();
    RECT client;
    GetClientRect(form->Handle(), &client);
    // Below the view, the choices for Load Image, then the status bar.
    EXPECT_EQ(In_Parent(form->ScrollBox1->Handle()),
              (Box{8, 57, client.right - 10, client.bottom - 57 - 55}));
    EXPECT_EQ(In_Parent(form->TransparentFromPicture).top, client.bottom - 55 + 3);
    EXPECT_EQ(In_Parent(form->StatusBar).top + In_Parent(form->StatusBar).height,
              client.bottom - 4);
    SetWindowPos(form->Handle(), nullptr, 0, 0, 200, 100, SWP_NOMOVE | SWP_NOZORDER);
    Settle();
    GetClientRect(form->Handle(), &client);
    EXPECT_GE(client.right, 720);
    const Box check = In_Parent(form->ShowTransparent);
    EXPECT_LE(8 + check.left + check.width, client.right);
}

// Zoomed by Ctrl and the wheel, the display shows each cell as a square of
// whole pixels, and a click picks the cell under the pointer; the key made
// visible is a checkerboard on the screen only; the status bar tells.
TEST_F(Win32FormTest, ZoomTheKeyMadeVisibleAndTheStatusBar)
{
    const NoisePicture picture = Noise(6, 4);
    ASSERT_TRUE(Load_Picture("noise.png", picture.png)) << dialogs.Errors[0];
    POINT at{9 + 3, 10 + 2};
    ClientToScreen(form->ScrollBox1->Handle(), &at);
    SendMessageW(form->ScrollBox1->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, 2 * WHEEL_DELTA),
                 MAKELPARAM(at.x, at.y));
    Settle();
    EXPECT_EQ(form->Commands.View.DisplayZoom, (Zoom{3, 1}));
    EXPECT_EQ(In_Parent(form->ImgPix->Handle()).width, 18);
    std::vector<std::uint32_t> expected;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 18; ++x)
            expected.push_back(
                rgb565_to_xrgb32(xrgb32_to_rgb565(picture.xrgb[(y / 3) * 6 + x / 3])) & 0xFFFFFF);
    EXPECT_EQ(On_Screen(form->ImgPix->Handle(), 18, 12), expected);
    Click_Display(8, 11);  // cell (2, 3)
    const std::uint16_t picked = xrgb32_to_rgb565(picture.xrgb[3 * 6 + 2]);
    EXPECT_EQ(On_Screen(form->ImgTransparent->Handle(), 1, 1)[0],
              rgb565_to_xrgb32(picked) & 0xFFFFFF);
    Press(form->ButtSetTransparent);
    const std::wstring status = Text_Of(form->StatusBar);
    EXPECT_NE(status.find(L"(2, 3)  RGB565"), std::wstring::npos)
        << std::string(status.begin(), status.end());
    EXPECT_NE(status.find(L"6 x 4, 1 transparent, zoom 300 %"), std::wstring::npos)
        << std::string(status.begin(), status.end());

    SendMessageW(form->ShowTransparent, BM_CLICK, 0, 0);
    Settle();
    const std::vector<std::uint32_t> shown = On_Screen(form->ImgPix->Handle(), 18, 12);
    EXPECT_EQ(shown[std::size_t(9 * 18 + 6)],
              0x999999u);  // cell (2, 3), screen (6, 9): a dark square
    EXPECT_EQ(shown[0], expected[0]);
    EXPECT_EQ(PixArray[2][3], picked);  // the cell is unchanged

    Press(form->ButtSaveargb);
    EXPECT_EQ(Text_Of(form->StatusBar).find(L"Saved noise.map: 6 x 4, 1 transparent pixel") !=
                  std::wstring::npos,
              true);
}

// The choices below the display: the picture's own transparency as the key,
// Fit and Dither, as Load Image takes them; the next window starts with them
// as this one left them.
TEST_F(Win32FormTest, LoadChoicesAreTakenAndKeptBetweenRuns)
{
    auto checked = [this](HWND box) { return SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED; };
    auto boxes = [this] {
        return std::vector<HWND>{form->TransparentFromPicture, form->FitOnLoad, form->DitherOnLoad};
    };
    for (HWND box : boxes())
        if (checked(box))
            Press(box);  // as a run before this test may have left it
    ASSERT_FALSE(form->Commands.TransparentFromPicture);
    for (HWND box : boxes())
        Press(box);
    // The size typed, as the user's keys change the box's text.
    SetWindowTextW(form->FitSize, L"4 x 2");
    SendMessageW(form->Handle(), WM_COMMAND,
                 MAKEWPARAM(GetDlgCtrlID(form->FitSize), CBN_EDITCHANGE), LPARAM(form->FitSize));
    ASSERT_TRUE(form->Commands.FitOnLoad);

    form = std::make_unique<Win32Form>(dialogs);
    form->Set_Pause([](int) {});
    ShowWindow(form->Handle(), SW_SHOWNORMAL);
    Settle();
    for (HWND box : boxes())
        EXPECT_TRUE(checked(box));
    EXPECT_EQ(Text_Of(form->FitSize), L"4 x 2");
    // White at alpha 0 round an opaque middle of magenta (so another key is
    // chosen) and red: fitted into 4 x 2, the transparent ground the key.
    Bytes rgba;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool ground = y == 0 || y == 3 || x < 2 || x > 5;
            rgba.insert(rgba.end(),
                        {255, std::uint8_t(ground ? 255 : 0), std::uint8_t(x < 4 ? 255 : 0),
                         std::uint8_t(ground ? 0 : 255)});
        }
    ASSERT_TRUE(Load_Picture("sprite.png", Png_Encoded(8, 4, 6, 8, rgba))) << dialogs.Errors[0];
    EXPECT_EQ(TranspColor, 0xF840);
    EXPECT_EQ(ImgWidth, 4);
    EXPECT_EQ(ImgHeight, 2);
    // The count is the fitted map's, not the picture's 24.
    const std::wstring status = Text_Of(form->StatusBar);
    EXPECT_LT(form->Commands.TransparentCells, 24u);
    const std::wstring count = std::to_wstring(form->Commands.TransparentCells);
    EXPECT_EQ(status, L"4 x 2, " + count + L" transparent, zoom 100 %    " + count +
                          L" transparent from the picture, key 0xF840 (#F80800); fitted from "
                          L"8 x 4; dithered")
        << std::string(status.begin(), status.end());
    // A size that is not one: shown in red, and the picture is not fitted.
    auto sizeColour = [this] {
        const HWND edit = FindWindowExW(form->FitSize, nullptr, L"Edit", nullptr);
        const HDC dc = GetDC(edit);
        SendMessageW(form->Handle(), WM_CTLCOLOREDIT, WPARAM(dc), LPARAM(edit));
        const COLORREF colour = GetTextColor(dc);
        ReleaseDC(edit, dc);
        return colour;
    };
    EXPECT_NE(sizeColour(), Win32Form::NotASizeColour);
    SetWindowTextW(form->FitSize, L"4 x");
    SendMessageW(form->Handle(), WM_COMMAND,
                 MAKEWPARAM(GetDlgCtrlID(form->FitSize), CBN_EDITCHANGE), LPARAM(form->FitSize));
    EXPECT_EQ(sizeColour(), Win32Form::NotASizeColour);
    ASSERT_TRUE(Load_Picture("sprite.png", Png_Encoded(8, 4, 6, 8, rgba))) << dialogs.Errors[0];
    EXPECT_EQ(ImgWidth, 8);
    EXPECT_NE(Text_Of(form->StatusBar).find(L"not fitted: \"4 x\" is not a size"),
              std::wstring::npos);
    SetWindowTextW(form->FitSize, L"4 x 2");
    SendMessageW(form->Handle(), WM_COMMAND,
                 MAKEWPARAM(GetDlgCtrlID(form->FitSize), CBN_EDITCHANGE), LPARAM(form->FitSize));
    EXPECT_NE(sizeColour(), Win32Form::NotASizeColour);

    for (HWND box : boxes())
        Press(box);
    EXPECT_FALSE(form->Commands.TransparentFromPicture);
    EXPECT_FALSE(form->Commands.FitOnLoad);
    EXPECT_FALSE(form->Commands.DitherOnLoad);
}

TEST_F(Win32FormTest, DoubleClickedSwatchAndDroppedFiles)
{
    dialogs.Colours.push_back(0x00FF00FFu);  // magenta, as a COLORREF
    SendMessageW(form->ImgTransparent->Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageW(form->ImgTransparent->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    Settle();
    EXPECT_EQ(On_Screen(form->ImgTransparent->Handle(), 1, 1)[0],
              rgb565_to_xrgb32(0xF81F) & 0xFFFFFF);

    // A picture dropped from Explorer: WM_DROPFILES with its name.
    const NoisePicture picture = Noise(5, 3);
    Write("dropped.png", picture.png);
    const std::wstring name = (folder.Path() / "dropped.png").native();
    const std::size_t bytes = sizeof(DROPFILES) + (name.size() + 2) * sizeof(wchar_t);
    const HGLOBAL block = GlobalAlloc(GHND, bytes);
    auto* files = static_cast<DROPFILES*>(GlobalLock(block));
    files->pFiles = sizeof(DROPFILES);
    files->fWide = TRUE;
    std::copy(name.begin(), name.end(), reinterpret_cast<wchar_t*>(files + 1));
    GlobalUnlock(block);
    SendMessageW(form->Handle(), WM_DROPFILES, WPARAM(block), 0);
    Settle();
    EXPECT_EQ(Text_Of(form->Handle()), name);
    const int dpi = int(GetDpiForWindow(form->Handle()));
    EXPECT_EQ(In_Parent(form->ImgPix->Handle()),
              (Box{MulDiv(9, dpi, 96), MulDiv(10, dpi, 96), 5, 3}));
    EXPECT_TRUE(dialogs.Opened.empty());
}

}  // namespace
