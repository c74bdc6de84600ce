#pragma once

#include "Dialogs.h"

#include <QPointer>
#include <QWidget>

// The program's dialogs: Qt's file and directory dialogs and message boxes.
class QtDialogs final : public TDialogs {
public:
    // Dialogs are modal to parent once it is set.
    void SetParent(QWidget* parent) { parent_ = parent; }

    bool Execute(TOpenDialog& dialog) override;
    bool Execute(TSelectDirectoryDialog& dialog) override;
    void ShowMessage(const std::string& text) override;
    void ShowError(const std::string& text) override;
    bool ChooseColour(std::uint32_t& colour) override;

private:
    QPointer<QWidget> parent_;
};

// "Bitmap|*.bmp|Jpeg|*.jpg" in Qt's form: "Bitmap (*.bmp);;Jpeg (*.jpg)".
QStringList Qt_Filters(const QString& filter);
