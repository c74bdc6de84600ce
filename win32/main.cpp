// gridmosa.exe: the window on Windows.

#include "Win32Dialogs.h"
#include "Win32Form.h"

#include <commctrl.h>
#include <shellapi.h>
#include <objbase.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show)
{
    // The folder dialog is a COM object; the buttons take the system's look.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_STANDARD_CLASSES;
    InitCommonControlsEx(&controls);

    Win32Dialogs dialogs;
    Win32Form Form1(dialogs);
    dialogs.Set_Owner(Form1.Handle());
    ShowWindow(Form1.Handle(), show);
    UpdateWindow(Form1.Handle());
    // A file dropped on gridmosa.exe, or given by "Open with": the first argument.
    int count = 0;
    if (wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count)) {
        if (count > 1)
            Form1.Open_File(arguments[1]);
        LocalFree(arguments);
    }

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (Form1.Handle_Key(message))
            continue;
        // Tab and the arrow keys move between the controls, as in a dialog.
        if (IsDialogMessageW(Form1.Handle(), &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    CoUninitialize();
    return int(message.wParam);
}
