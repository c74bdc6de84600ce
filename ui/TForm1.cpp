#include "TForm1.h"

#include "FilePath.h"
#include "FormLayout.h"
#include "FormState.h"
#include "PinnedScrollBar.h"
#include "ViewKeys.h"
#include "TImage.h"
#include "ViewKeys.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QThread>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>
#include <memory>

namespace {

using FormLayout::DisplayLeft;
using FormLayout::DisplayTop;

QRect Rect_Of(const LayoutBox& box)
{
    return QRect(box.Left, box.Top, box.Width, box.Height);
}

// Where the window keeps its choices between runs.

QPushButton* Make_Button(QWidget* parent, const char* caption, int left)
{
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setGeometry(left, FormLayout::ButtonTop, FormLayout::ButtonWidth,
                        FormLayout::ButtonHeight);
    return button;
}

}  // namespace

TForm1::TForm1(TDialogs& dialogs, QWidget* parent) : QWidget(parent), Commands(*this, dialogs)
{
    pause_ = [this](int milliseconds) {
        // Show the redrawn display before the window stops responding.
        ImgPix->repaint();
        QThread::msleep(milliseconds);
    };
    Build_Layout();
    Connect_Handlers();
    Commands.FormCreate(To_Path(QCoreApplication::applicationDirPath()));
    Place_On_Screen();
}

TForm1::~TForm1()
{
    if (ImgPix)
        ImgPix->disconnect(this);
}

void TForm1::Build_Layout()
{
    setObjectName(QStringLiteral("Form1"));
    // A tool window's frame: title and close button only. Qt::Tool itself is
    // not used, as it would make the window an auxiliary one that does not end
    // the program when closed.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setGeometry(186, 129, FormLayout::ClientWidth, FormLayout::ClientHeight);
    setMinimumSize(FormLayout::MinimumWidth, FormLayout::MinimumHeight);
    const FormPlaces places = Form_Places(width(), height());
    setAcceptDrops(true);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(Rect_Of(places.Panel));
    Panel1->setFrameStyle(QFrame::Box | QFrame::Plain);
    Panel1->setLineWidth(1);
    Panel1->setAutoFillBackground(true);
    QPalette silver = Panel1->palette();
    silver.setColor(QPalette::Window, QColor(192, 192, 192));
    Panel1->setPalette(silver);

    const int* left = FormLayout::ButtonLefts;
    ButtSelectDir = Make_Button(Panel1, "Select Directory", left[0]);
    ButtLoad = Make_Button(Panel1, "Load Image", left[1]);
    ButtLoadargb = Make_Button(Panel1, "Load ARGB", left[2]);
    ButtSaveargb = Make_Button(Panel1, "Save ARGB", left[3]);
    ButtSetTransparent = Make_Button(Panel1, "Set Transparent", left[4]);

    ImgTransparent = new TImage(Commands.ImgTransparent, Panel1);
    ImgTransparent->move(FormLayout::Swatch.Left, FormLayout::Swatch.Top);
    ImgTransparent->setToolTip(QStringLiteral("Double-click, or Enter, to choose a colour"));
    ImgTransparent->setAccessibleName(QStringLiteral("Transparent colour: choose another"));
    ImgTransparent->setFocusPolicy(Qt::StrongFocus);

    ShowTransparent = new QCheckBox(QStringLiteral("Show transparent"), Panel1);
    ShowTransparent->setObjectName(QStringLiteral("ShowTransparent"));
    ShowTransparent->setGeometry(Rect_Of(FormLayout::ShowTransparent));

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setGeometry(Rect_Of(places.View));
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ScrollBox1->setHorizontalScrollBar(new PinnedScrollBar(Qt::Horizontal, 749));
    ScrollBox1->setVerticalScrollBar(new PinnedScrollBar(Qt::Vertical, 470));

    // The display sits at (9, 10) inside the box; the content follows its size.
    auto* content = new QWidget;
    auto* margin = new QVBoxLayout(content);
    margin->setContentsMargins(DisplayLeft, DisplayTop, 0, 0);
    margin->setSizeConstraint(QLayout::SetFixedSize);
    ImgPix = new TImage(Commands.ImgPix, content);
    ImgPix->setObjectName(QStringLiteral("ImgPix"));
    ImgPix->Show_As_Display(&Commands.View);
    // The display takes the keyboard in the scroll box's place: the arrow
    // keys move a frame from cell to cell, Enter or Space picks its cell.
    ImgPix->setFocusPolicy(Qt::StrongFocus);
    ImgPix->setAccessibleName(QStringLiteral("The picture"));
    ImgPix->setAccessibleDescription(
        QStringLiteral("Arrow keys move to a pixel, Enter picks its colour"));
    ScrollBox1->setFocusPolicy(Qt::NoFocus);
    margin->addWidget(ImgPix);
    ScrollBox1->setWidget(content);
    ScrollBox1->viewport()->installEventFilter(this);

    // Choices that change what Load Image makes of a picture, kept between runs.
    TransparentFromPicture = new QCheckBox(QStringLiteral("Transparent from picture"), this);
    TransparentFromPicture->setObjectName(QStringLiteral("TransparentFromPicture"));
    TransparentFromPicture->setToolTip(
        QStringLiteral("Load Image makes the pixels the picture's file marks transparent the "
                       "key, in a colour no other pixel has"));
    TransparentFromPicture->setGeometry(Rect_Of(places.TransparentFromPicture));
    FitOnLoad = new QCheckBox(QStringLiteral("Fit"), this);
    FitOnLoad->setObjectName(QStringLiteral("FitOnLoad"));
    FitOnLoad->setToolTip(QStringLiteral("Load Image scales a larger picture down to fit"));
    FitOnLoad->setGeometry(Rect_Of(places.FitOnLoad));
    FitSize = new QComboBox(this);
    FitSize->setObjectName(QStringLiteral("FitSize"));
    FitSize->setEditable(true);
    FitSize->setAccessibleName(QStringLiteral("Fit size"));
    for (const std::string& size : FormCommands::Offered_Fit_Sizes())
        FitSize->addItem(QString::fromStdString(size));
    FitSize->setGeometry(Rect_Of(places.FitSize));
    DitherOnLoad = new QCheckBox(QStringLiteral("Dither"), this);
    DitherOnLoad->setObjectName(QStringLiteral("DitherOnLoad"));
    DitherOnLoad->setToolTip(
        QStringLiteral("Load Image spreads each pixel's rounding error onto its neighbours"));
    DitherOnLoad->setGeometry(Rect_Of(places.DitherOnLoad));
    const LoadChoices kept = Commands.Keep_Choices_In(keptChoices_);
    TransparentFromPicture->setChecked(kept.FromPicture);
    FitOnLoad->setChecked(kept.Fit);
    FitSize->setCurrentText(QString::fromStdString(kept.FitSize));
    DitherOnLoad->setChecked(kept.Dither);
    Take_Load_Choices();

    StatusBar = new QLabel(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setTextFormat(Qt::PlainText);
    StatusBar->setGeometry(Rect_Of(places.Status));

    // Tab order: the panel before the box; in the panel, Load Image first.
    setTabOrder(ButtLoad, ButtSelectDir);
    setTabOrder(ButtSelectDir, ButtLoadargb);
    setTabOrder(ButtLoadargb, ButtSaveargb);
    setTabOrder(ButtSaveargb, ButtSetTransparent);
    setTabOrder(ButtSetTransparent, ImgTransparent);
    setTabOrder(ImgTransparent, ShowTransparent);
    setTabOrder(ShowTransparent, ImgPix);
    setTabOrder(ImgPix, TransparentFromPicture);
    setTabOrder(TransparentFromPicture, FitOnLoad);
    setTabOrder(FitOnLoad, FitSize);
    setTabOrder(FitSize, DitherOnLoad);
}

void TForm1::Connect_Handlers()
{
    auto on = [this](QPushButton* button, void (FormCommands::*handler)()) {
        connect(button, &QPushButton::clicked, this, [this, handler] { Commands.Run(handler); });
    };
    on(ButtSelectDir, &FormCommands::ButtSelectDirClick);
    on(ButtLoad, &FormCommands::ButtLoadClick);
    on(ButtLoadargb, &FormCommands::ButtLoadargbClick);
    on(ButtSaveargb, &FormCommands::ButtSaveargbClick);
    on(ButtSetTransparent, &FormCommands::ButtSetTransparentClick);
    connect(ImgPix, &TImage::Clicked, this, [this] { Commands.Run(&FormCommands::ImgPixClick); });
    connect(ImgPix, &TImage::MouseMoved, this, &TForm1::Pointer_Over_Display);
    connect(ImgPix, &TImage::MouseLeft, this, [this] { Commands.View.Pointer_Left(); });
    // The commands keep the pointer's place in the view: a scroll (by the
    // bars, the wheel, the keys or a zoom) moves the cell under it, and the
    // pick, without any motion of the pointer.
    auto scrolled = [this] {
        const Viewport::Point scroll = Display_Scroll();
        Commands.View.View_Scrolled(scroll.X, scroll.Y);
    };
    connect(ScrollBox1->horizontalScrollBar(), &QScrollBar::valueChanged, this, scrolled);
    connect(ScrollBox1->verticalScrollBar(), &QScrollBar::valueChanged, this, scrolled);
    scrolled();  // the display's margin in the view, before any scroll
    connect(ImgTransparent, &TImage::DoubleClicked, this,
            [this] { Commands.Run(&FormCommands::Choose_Swatch_Colour); });
    connect(ImgTransparent, &TImage::KeyPressed, this,
            [this](const QString& name, bool control, bool* handled) {
                if (View_Key(name.toStdString(), control) != ViewKey::Pick)
                    return;
                *handled = true;
                Commands.Run(&FormCommands::Choose_Swatch_Colour);
            });
    connect(ImgPix, &TImage::FocusChanged, this,
            [this](bool focused) { Commands.View.Show_Frame(focused); });
    connect(ImgPix, &TImage::KeyPressed, this, &TForm1::Display_Key);
    connect(ShowTransparent, &QCheckBox::toggled, this,
            [this] { Commands.Run(&FormCommands::Toggle_Show_Transparent); });
    for (QCheckBox* choice : {TransparentFromPicture, FitOnLoad, DitherOnLoad})
        connect(choice, &QCheckBox::toggled, this, &TForm1::Take_Load_Choices);
    connect(FitSize, &QComboBox::currentTextChanged, this, &TForm1::Take_Load_Choices);

    // Zoom about the middle of the view from the keyboard.
    auto key = [this](const QKeySequence& keys, auto action) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    // The zoom keys of the commands' table, each with Ctrl (Cmd on a Mac).
    const auto middle = [this] { return ScrollBox1->viewport()->rect().center(); };
    for (const ViewKeyName& row : View_Key_Table()) {
        if (!row.Control)
            continue;
        const QKeySequence keys = QKeySequence::fromString(
            QStringLiteral("Ctrl+") +
            QString::fromUtf8(row.Name.data(), qsizetype(row.Name.size())));
        switch (row.Key) {
        case ViewKey::ZoomIn:
            key(keys, [this, middle] { Zoom_About(1, middle()); });
            break;
        case ViewKey::ZoomOut:
            key(keys, [this, middle] { Zoom_About(-1, middle()); });
            break;
        case ViewKey::ZoomActual:
            key(keys, [this, middle] { Zoom_About(0, middle()); });
            break;
        case ViewKey::ZoomFit:
            key(keys, [this] { Zoom_To_Fit(); });
            break;
        case ViewKey::Undo:
            key(keys, [this] { Commands.Run(&FormCommands::Undo_Set_Transparent); });
            break;
        default:
            break;
        }
    }
}

void TForm1::Display_Key(const QString& name, bool control, bool* handled)
{
    const std::optional<ViewKey> key = View_Key(name.toStdString(), control);
    if (!key)
        return;
    Commands.Run([&] { *handled = Commands.View.Frame_Key(*key); });
    if (!*handled)
        return;
    // The frame kept in view.
    const Viewport::Square frame = Commands.View.Frame_Square();
    const double ratio = ImgPix->Ratio();
    ScrollBox1->ensureVisible(int(DisplayLeft + (frame.Left + frame.Side / 2.0) / ratio),
                              int(DisplayTop + (frame.Top + frame.Side / 2.0) / ratio),
                              int(frame.Side / ratio) + 4, int(frame.Side / ratio) + 4);
}

void TForm1::Place_On_Screen()
{
    // Opens whole on the screen at any scaling: smaller where it must be,
    // moved in where it would reach past an edge.
    const QScreen* shown = screen();
    if (!shown)
        return;
    // The window manager's frame (title bar and border) lies outside the
    // form; its size is known only once the window is framed, so room is
    // kept for a usual one, where windows have frames at all.
    QMargins frame(geometry().left() - frameGeometry().left(),
                   geometry().top() - frameGeometry().top(),
                   frameGeometry().right() - geometry().right(),
                   frameGeometry().bottom() - geometry().bottom());
    if (frame.isNull() && QGuiApplication::platformName() != "offscreen")
        frame = QMargins(8, 40, 8, 8);
    const QRect room = shown->availableGeometry().marginsRemoved(frame);
    // On a screen smaller than the form's minimum at its scaling (200 % on
    // 1366 x 768), the minimum gives way: the window opens whole, the end
    // of the panel cut rather than the window's own frame and close button.
    setMinimumSize(minimumSize().boundedTo(room.size()));
    QRect placed = geometry();
    placed.setSize(placed.size().boundedTo(room.size()).expandedTo(minimumSize()));
    placed.moveRight(std::min(placed.right(), room.right()));
    placed.moveBottom(std::min(placed.bottom(), room.bottom()));
    placed.moveLeft(std::max(placed.left(), room.left()));
    placed.moveTop(std::max(placed.top(), room.top()));
    setGeometry(placed);
}

void TForm1::Take_Load_Choices()
{
    // A size that is not one is shown so, and fits nothing until mended.
    const bool size =
        Commands.Set_Load_Choices(TransparentFromPicture->isChecked(), FitOnLoad->isChecked(),
                                  FitSize->currentText().toStdString(), DitherOnLoad->isChecked());
    FitSize->setStyleSheet(size ? QString() : QStringLiteral("color: red"));
    FitSize->setToolTip(size ? QStringLiteral("The size Fit scales a larger picture down to")
                             : QStringLiteral("Not a size: width x height, 1 to 5000 each"));
}

void TForm1::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The panel, the scroll box, the choices below it and the status bar
    // follow the window.
    const FormPlaces places = Form_Places(width(), height());
    Panel1->setGeometry(Rect_Of(places.Panel));
    ScrollBox1->setGeometry(Rect_Of(places.View));
    TransparentFromPicture->setGeometry(Rect_Of(places.TransparentFromPicture));
    FitOnLoad->setGeometry(Rect_Of(places.FitOnLoad));
    FitSize->setGeometry(Rect_Of(places.FitSize));
    DitherOnLoad->setGeometry(Rect_Of(places.DitherOnLoad));
    StatusBar->setGeometry(Rect_Of(places.Status));
    Elide_Status();
}

Viewport::Point TForm1::Display_Scroll() const
{
    // The display's device pixels, as the commands count them.
    const double ratio = ImgPix->Ratio();
    return {int(std::lround((ScrollBox1->horizontalScrollBar()->value() - DisplayLeft) * ratio)),
            int(std::lround((ScrollBox1->verticalScrollBar()->value() - DisplayTop) * ratio))};
}

void TForm1::Zoom_About(int steps, QPoint at)
{
    Zoom_Keeping(at, [&](Viewport::Point scroll, Viewport::Point pointer) {
        return Commands.View.Zoom_About(steps, scroll, pointer);
    });
}

void TForm1::Zoom_By_Wheel(int units, QPoint at)
{
    Zoom_Keeping(at, [&](Viewport::Point scroll, Viewport::Point pointer) {
        return Commands.View.Zoom_By_Wheel(units, scroll, pointer);
    });
}

void TForm1::Zoom_Keeping(
    QPoint at, const std::function<Viewport::Point(Viewport::Point, Viewport::Point)>& zoom)
{
    const double ratio = ImgPix->Ratio();
    const Zoom before = Commands.View.DisplayZoom;
    const Viewport::Point kept = zoom(
        Display_Scroll(), {int(std::lround(at.x() * ratio)), int(std::lround(at.y() * ratio))});
    if (Commands.View.DisplayZoom == before)
        return;  // a fraction of a notch: nothing moves yet
    // The scroll bars take the new size at once, then keep the point.
    ScrollBox1->widget()->layout()->activate();
    ScrollBox1->horizontalScrollBar()->setValue(int(std::lround(kept.X / ratio)) + DisplayLeft);
    ScrollBox1->verticalScrollBar()->setValue(int(std::lround(kept.Y / ratio)) + DisplayTop);
}

void TForm1::Zoom_To_Fit()
{
    const QSize room = ScrollBox1->viewport()->size();
    const double ratio = ImgPix->Ratio();
    Commands.Run([&] {
        Commands.View.Zoom_To_Fit(int((room.width() - DisplayLeft) * ratio),
                                  int((room.height() - DisplayTop) * ratio));
    });
    ScrollBox1->widget()->layout()->activate();
}

void TForm1::Open_File(const QString& file)
{
    Commands.Run([&] { Commands.Open_File_Given(To_Path(QDir::toNativeSeparators(file))); });
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ScrollBox1->viewport() && event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            // Eighths of a degree, 120 a notch; a trackpad gives fractions of one.
            Zoom_By_Wheel(wheel->angleDelta().y(), wheel->position().toPoint());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::dragEnterEvent(QDragEnterEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (!urls.isEmpty() && urls.front().isLocalFile() && !Commands.Busy())
        event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.front().isLocalFile())
        return;
    event->acceptProposedAction();
    // Opened once the drop is over: a message about the file would otherwise
    // hold the drag (and the program it came from) open until it is closed.
    const QString file = urls.front().toLocalFile();
    QMetaObject::invokeMethod(
        this, [this, file] { Open_File(file); }, Qt::QueuedConnection);
}

void TForm1::Show_Caption(const std::string& caption)
{
    // "[*]" in a title is Qt's placeholder for the modified mark; doubled, it
    // shows as itself.
    QString shown = QString::fromUtf8(caption.data(), qsizetype(caption.size()));
    shown.replace(QLatin1String("[*]"), QLatin1String("[*][*]"));
    setWindowTitle(shown);
}

// The commands change pixels before the widgets exist (FormCreate runs after
// the layout, but the buffers are the commands'): nothing to show until then.
void TForm1::Display_Changed(bool resized)
{
    if (!ImgPix)
        return;
    if (resized)
        ImgPix->Follow_Size();
    ImgPix->update();
}

void TForm1::Swatch_Changed()
{
    if (ImgTransparent)
        ImgTransparent->update();
}

void TForm1::Show_Status(const std::string& text)
{
    statusText_ = QString::fromUtf8(text.data(), qsizetype(text.size()));
    Elide_Status();
}

void TForm1::Elide_Status()
{
    if (!StatusBar)
        return;
    // Its parts come most wanted first: what does not fit is cut at the end,
    // with an ellipsis, and the whole text is the tooltip.
    const QString shown = StatusBar->fontMetrics().elidedText(statusText_, Qt::ElideRight,
                                                              StatusBar->contentsRect().width());
    StatusBar->setText(shown);
    StatusBar->setToolTip(shown == statusText_ ? QString() : statusText_);
}

void TForm1::Show_Progress(int percent)
{
    if (!busyCursor_) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        busyCursor_ = true;
        sinceEvents_.start();
    } else if (sinceEvents_.elapsed() < 40) {
        return;  // the screen follows at 25 frames a second; the decoder is not held up more
    }
    sinceEvents_.restart();
    StatusBar->setText(QStringLiteral("Loading %1: %2 %")
                           .arg(QFileInfo(From_Path(ImageFileName)).fileName())
                           .arg(percent));
    // The window paints and follows the screen, but takes no click or key.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TForm1::Work_Done()
{
    if (busyCursor_)
        QApplication::restoreOverrideCursor();
    busyCursor_ = false;
}
