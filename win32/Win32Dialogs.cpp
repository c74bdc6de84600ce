/*
 * Runs the system's modal dialogs and writes the user's choice back into the caller's dialog
 * object or colour. A cancel returns false and leaves the caller's value alone, while a dialog
 * that could not be shown throws std::runtime_error. The open and colour dialogs tell the two
 * apart in Cancelled_Or_Failed; the folder dialog does so by its HRESULT.
 */
#include "Win32Dialogs.h"

#include "Text.h"

#include <commdlg.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdio>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace {

// A dialog that could not be shown is no cancel: the command stops with the
// system's reason, in the error dialog.
[[noreturn]] void Dialog_Failed(const char* dialog, HRESULT result)
{
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(result));
    throw std::runtime_error(std::string("The ") + dialog + " could not be shown: " +
                             std::system_category().message(int(result)) + " (" + code + ")");
}

// After a common dialog returned no choice: a cancel, or a failure with its code.
void Cancelled_Or_Failed(const char* dialog)
{
    // The common dialogs return zero both for a cancel and for a failure; the extended error is
    // zero only for the cancel.
    if (const DWORD error = CommDlgExtendedError()) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%04lX", static_cast<unsigned long>(error));
        throw std::runtime_error(std::string("The ") + dialog +
                                 " could not be shown: common dialog error " + code);
    }
}

}  // namespace

std::wstring Open_Dialog_Filter(const std::string& filter)
{
    std::vector<std::wstring> parts;
    std::size_t from = 0;
    // Each round takes the part before the next bar; what follows the last bar is added after the
    // loop.
    for (std::size_t bar; (bar = filter.find('|', from)) != std::string::npos; from = bar + 1)
        parts.push_back(Wide(filter.substr(from, bar - from)));
    parts.push_back(Wide(filter.substr(from)));
    std::wstring pairs;
    // Parts go in pairs of name and pattern, and a last name without a pattern is left out:
    // "Bitmap|*.bmp|Jpeg" gives the Bitmap pair alone.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        pairs += parts[i] + L" (" + parts[i + 1] + L")";
        pairs += L'\0';
        pairs += parts[i + 1];
        pairs += L'\0';
    }
    // Each pair already ends in a null; this second one ends the list. The nulls are part of the
    // string, so it must not be rebuilt from a plain wchar_t pointer, which would stop at the
    // first.
    pairs += L'\0';
    return pairs;
}

bool Win32Dialogs::Execute(TOpenDialog& dialog)
{
    // The structure below holds only pointers, so these strings and the buffer must live until the
    // dialog returns.
    const std::wstring filter = Open_Dialog_Filter(dialog.Filter);
    const std::wstring initial = dialog.InitialDir.native();
    // The leading null also means that no file name is offered at the start.
    std::vector<wchar_t> chosen(32768, L'\0');  // room for a long path
    OPENFILENAMEW open{};
    open.lStructSize = sizeof open;
    open.hwndOwner = owner_;
    open.lpstrFilter = filter.c_str();
    open.nFilterIndex = DWORD(dialog.FilterIndex);
    open.lpstrFile = chosen.data();
    open.nMaxFile = DWORD(chosen.size());
    open.lpstrInitialDir = initial.c_str();
    open.lpstrTitle = L"Open";
    open.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY |
                 OFN_NOCHANGEDIR | OFN_LONGNAMES;
    if (!GetOpenFileNameW(&open)) {
        Cancelled_Or_Failed("open dialog");
        return false;
    }
    dialog.FileName = std::filesystem::path(chosen.data());
    return true;
}

bool Win32Dialogs::Execute(TSelectDirectoryDialog& dialog)
{
    // The system's folder dialog (the open dialog picking folders).
    IFileOpenDialog* picker = nullptr;
    // COM must already be initialised on the calling thread, or this fails and throws.
    const HRESULT made = CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                          IID_PPV_ARGS(&picker));
    if (FAILED(made))
        Dialog_Failed("folder dialog", made);
    DWORD options = 0;
    // The present options are read first, so that the new flags add to the defaults and do not
    // replace them.
    picker->GetOptions(&options);
    picker->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
    picker->SetTitle(L"Select Directory");
    IShellItem* start = nullptr;
    // A start folder that the shell cannot resolve is no error: the dialog then opens where it
    // chooses.
    if (SUCCEEDED(SHCreateItemFromParsingName(dialog.InitialDir.c_str(), nullptr,
                                              IID_PPV_ARGS(&start)))) {
        picker->SetFolder(start);
        start->Release();
    }
    bool chose = false;
    IShellItem* folder = nullptr;
    const HRESULT shown = picker->Show(owner_);
    // A cancel also arrives as a failed HRESULT and has to be let through. The picker is released
    // before Dialog_Failed, which throws and does not come back.
    if (FAILED(shown) && shown != HRESULT_FROM_WIN32(ERROR_CANCELLED)) {
        picker->Release();
        Dialog_Failed("folder dialog", shown);
    }
    if (SUCCEEDED(shown) && SUCCEEDED(picker->GetResult(&folder))) {
        // The shell allocates this text and the caller frees it, once the path has taken its copy.
        wchar_t* path = nullptr;
        if (SUCCEEDED(folder->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
            dialog.FileName = std::filesystem::path(path);
            CoTaskMemFree(path);
            chose = true;
        }
        folder->Release();
    }
    picker->Release();
    return chose;
}

void Win32Dialogs::ShowMessage(const std::string& text)
{
    MessageBoxW(owner_, Wide(text).c_str(), L"Gridmosa", MB_OK | MB_ICONINFORMATION);
}

void Win32Dialogs::ShowError(const std::string& text)
{
    MessageBoxW(owner_, Wide(text).c_str(), L"Error", MB_OK | MB_ICONERROR);
}

bool Win32Dialogs::ChooseColour(std::uint32_t& colour)
{
    // The dialog's own custom colours, kept while the program runs.
    static COLORREF custom[16] = {};
    CHOOSECOLORW choose{};
    choose.lStructSize = sizeof choose;
    choose.hwndOwner = owner_;
    choose.rgbResult = COLORREF(colour & 0xFFFFFF);  // a COLORREF: red in bits 0-7
    choose.lpCustColors = custom;
    choose.Flags = CC_RGBINIT | CC_FULLOPEN;
    if (!ChooseColorW(&choose)) {
        Cancelled_Or_Failed("colour dialog");
        return false;
    }
    colour = std::uint32_t(choose.rgbResult & 0xFFFFFF);
    return true;
}
