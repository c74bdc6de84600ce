#pragma once

#include "Dialogs.h"
#include "FormCommands.h"
#include "FormView.h"
#include "SettingsChoiceStore.h"

#include <QElapsedTimer>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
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
    // The display loses its focus as the widgets go: the commands, which
    // would redraw through this window, are told nothing by then.
    ~TForm1() override;

    // Replaces the pause before a map is written (tests and benchmarks skip it).
    void Set_Pause(std::function<void(int milliseconds)> pause) { pause_ = std::move(pause); }

private:
    SettingsChoiceStore keptChoices_;  // before the commands that keep choices in it

public:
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
    QCheckBox* ShowTransparent = nullptr;
    // Load Image's choices beyond the form's, below the display.
    QCheckBox* TransparentFromPicture = nullptr;
    QCheckBox* FitOnLoad = nullptr;
    QComboBox* FitSize = nullptr;
    QCheckBox* DitherOnLoad = nullptr;
    QLabel* StatusBar = nullptr;
    // The whole status text, of which StatusBar shows what fits.
    const QString& Status_Text() const { return statusText_; }

    // The pointer at (x, y) over the display, in its device pixels.
    void Pointer_Over_Display(double x, double y) { Commands.View.Pointer_At(x, y); }
    // Zooms by steps about the point at (x, y) of the scroll box's view
    // (0 steps: 1:1).
    void Zoom_About(int steps, QPoint at);
    // Ctrl and the wheel (units of 120 a notch) about the point at of the view.
    void Zoom_By_Wheel(int units, QPoint at);
    // The zoom at which the whole picture fits the scroll box.
    void Zoom_To_Fit();
    // Where the view shows the display from, in the display's device pixels.
    Viewport::Point Display_Scroll() const;
    // A picture or map dropped or named on the command line.
    void Open_File(const QString& file);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build_Layout();
    void Connect_Handlers();
    void Place_On_Screen();
    // Zooms as zoom does (given the view's scroll and the point at in device
    // pixels), then scrolls so that the picture's point stays under at.
    void Zoom_Keeping(QPoint at,
                      const std::function<Viewport::Point(Viewport::Point, Viewport::Point)>& zoom);
    // The status text shown in the status bar's width.
    void Elide_Status();
    // A key on the focused display: the keyboard's frame moved or its cell
    // picked, and the frame kept in view.
    void Display_Key(const QString& name, bool control, bool* handled);
    // The choices below the display, handed to the commands and kept for the next run.
    void Take_Load_Choices();

    void Show_Caption(const std::string& caption) override;
    void Display_Changed(bool resized) override;
    void Swatch_Changed() override;
    void Pause(int milliseconds) override { pause_(milliseconds); }
    void Show_Status(const std::string& text) override;
    void Show_Progress(int percent) override;
    void Work_Done() override;

    std::function<void(int)> pause_;
    bool busyCursor_ = false;
    QString statusText_;
    QElapsedTimer sinceEvents_;  // since the window last took its events during a load
};
