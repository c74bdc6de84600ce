#pragma once
// The dialogs and message boxes the window's commands use, behind an interface
// so that each window (Qt, Win32) supplies its platform's own and tests answer
// them without a screen. Text is UTF-8.

#include <cstdint>
#include <filesystem>
#include <string>

// The settings and answer of a file-open dialog.
struct TOpenDialog {
    std::filesystem::path InitialDir;
    std::string Filter;              // label|pattern pairs: "Bitmap|*.bmp|Jpeg|*.jpg"
    int FilterIndex = 1;             // 1-based entry of Filter shown first
    std::filesystem::path FileName;  // the chosen path after a successful Execute
};

// The settings and answer of a directory dialog.
struct TSelectDirectoryDialog {
    std::filesystem::path InitialDir;
    std::filesystem::path FileName;  // the chosen directory after a successful Execute
};

// A dialog that cannot be shown at all (no cancel by the user) throws an
// exception whose text says why; the command stops and shows it.
class TDialogs {
public:
    virtual ~TDialogs() = default;
    // Shows the dialog; true with dialog.FileName set when the user chose a file.
    virtual bool Execute(TOpenDialog& dialog) = 0;
    // Shows the dialog; true with dialog.FileName set when the user chose a directory.
    virtual bool Execute(TSelectDirectoryDialog& dialog) = 0;
    // A modal box with one line of text and an OK button.
    virtual void ShowMessage(const std::string& text) = 0;
    // The error dialog for a failed command.
    virtual void ShowError(const std::string& text) = 0;
    // The platform's colour dialog, starting at colour (a platform colour
    // value: red in bits 0-7); true with colour set when the user chose one.
    virtual bool ChooseColour(std::uint32_t& colour) = 0;
};
