#pragma once

#include "Dialogs.h"
#include "FormCommands.h"
#include "FormView.h"

#include <QWidget>

#include <functional>

class QFrame;
class QPushButton;
class QScrollArea;
class TImage;

// The tool's one window on Qt: a toolbar panel with five buttons and the
// colour swatch, and a scroll box holding the display of the working image.
// What the buttons and clicks do is FormCommands'; this is widgets and painting.
class TForm1 : public QWidget, private FormView {
    Q_OBJECT

public:
    // Builds the layout and runs FormCreate. Dialogs and messages go through dialogs.
    explicit TForm1(TDialogs& dialogs, QWidget* parent = nullptr);

    // Replaces the pause before a map is written (tests and benchmarks skip it).
    void Set_Pause(std::function<void(int milliseconds)> pause) { pause_ = std::move(pause); }

    FormCommands Commands;
    TOpenDialog& F_Open = Commands.F_Open;

    QFrame* Panel1;
    QPushButton* ButtSelectDir;
    QPushButton* ButtLoad;
    QPushButton* ButtLoadargb;
    QPushButton* ButtSaveargb;
    QPushButton* ButtSetTransparent;
    TImage* ImgTransparent = nullptr;  // the colour swatch
    QScrollArea* ScrollBox1;
    TImage* ImgPix = nullptr;  // the display of the working image

    void ImgPixMouseMove(int x, int y) { Commands.ImgPixMouseMove(x, y); }

private:
    void Build_Layout();
    void Connect_Handlers();

    void Show_Caption(const std::string& caption) override;
    void Display_Changed(bool resized) override;
    void Swatch_Changed() override;
    void Pause(int milliseconds) override { pause_(milliseconds); }

    std::function<void(int)> pause_;
};
