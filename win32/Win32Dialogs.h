#pragma once
// The program's dialogs on Windows: the system's open and folder dialogs and
// message boxes.

#include "Dialogs.h"

#include <windows.h>

class Win32Dialogs final : public TDialogs {
public:
    // Dialogs are modal to owner once it is set.
    void Set_Owner(HWND owner) { owner_ = owner; }

    bool Execute(TOpenDialog& dialog) override;
    bool Execute(TSelectDirectoryDialog& dialog) override;
    void ShowMessage(const std::string& text) override;
    void ShowError(const std::string& text) override;
    bool ChooseColour(std::uint32_t& colour) override;

private:
    HWND owner_ = nullptr;
};

// "Bitmap|*.bmp|Jpeg|*.jpg" as the open dialog takes it:
// "Bitmap (*.bmp)\0*.bmp\0Jpeg (*.jpg)\0*.jpg\0\0".
std::wstring Open_Dialog_Filter(const std::string& filter);
