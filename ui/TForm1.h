#pragma once

#include "Dialogs.h"

#include <QWidget>

#include <functional>

class QFrame;
class QPushButton;
class QScrollArea;
class TImage;

// The tool's one window: a toolbar panel with five buttons and the colour swatch,
// and a scroll box holding the display of the working image.
class TForm1 : public QWidget {
    Q_OBJECT

public:
    // Builds the layout and runs FormCreate. Dialogs and messages go through dialogs.
    explicit TForm1(TDialogs& dialogs, QWidget* parent = nullptr);

    // Replaces the pause before a map is written (tests and benchmarks skip it).
    void Set_Pause(std::function<void(int milliseconds)> pause) { pause_ = std::move(pause); }

    QFrame* Panel1;
    QPushButton* ButtSelectDir;
    QPushButton* ButtLoad;
    QPushButton* ButtLoadargb;
    QPushButton* ButtSaveargb;
    QPushButton* ButtSetTransparent;
    TImage* ImgTransparent;  // the colour swatch
    QScrollArea* ScrollBox1;
    TImage* ImgPix;  // the display of the working image
    TOpenDialog F_Open;
    TSelectDirectoryDialog SelectDir;

    void FormCreate();
    // Clears the working image and the key, paints the display and swatch black,
    // and shows AppTitle.
    void Reinit();

    void ButtLoadClick();
    void Convert_to_16bits();
    void Redraw_Image();

    void ButtSaveargbClick();
    void Save_Binary_argb();
    void ButtLoadargbClick();
    void Load_Binary_argb();

    void ImgPixMouseMove(int x, int y);
    void ImgPixClick();
    void ButtSetTransparentClick();
    void ButtSelectDirClick();

    // Shows a file name or the title in the caption exactly as it is written,
    // with the platform's separators.
    void Set_Caption(const QString& caption);

private:
    void Build_Layout();
    void Connect_Handlers();
    // Runs a command; an error it raises ends it and is shown in the error dialog.
    void Run_Command(void (TForm1::*command)());

    TDialogs& dialogs_;
    std::function<void(int)> pause_;
};
