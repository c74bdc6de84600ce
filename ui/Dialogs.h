#pragma once
// The dialogs and message boxes the window uses, behind an interface so that
// tests can answer them without a screen.

#include <QString>

// The settings and answer of a file-open dialog.
struct TOpenDialog {
    QString InitialDir;
    QString Filter;       // label|pattern pairs: "Bitmap|*.bmp|Jpeg|*.jpg"
    int FilterIndex = 1;  // 1-based entry of Filter shown first
    QString FileName;     // the chosen path after a successful Execute
};

// The settings and answer of a directory dialog.
struct TSelectDirectoryDialog {
    QString InitialDir;
    QString FileName;  // the chosen directory after a successful Execute
};

class TDialogs {
public:
    virtual ~TDialogs() = default;
    // Shows the dialog; true with dialog.FileName set when the user chose a file.
    virtual bool Execute(TOpenDialog& dialog) = 0;
    // Shows the dialog; true with dialog.FileName set when the user chose a directory.
    virtual bool Execute(TSelectDirectoryDialog& dialog) = 0;
    // A modal box with one line of text and an OK button.
    virtual void ShowMessage(const QString& text) = 0;
    // The error dialog for a failed command.
    virtual void ShowError(const QString& text) = 0;
};
