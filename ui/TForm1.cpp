#include "TForm1.h"

#include "FilePath.h"
#include "PinnedScrollBar.h"
#include "TImage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QPushButton>
#include <QScrollArea>
#include <QThread>
#include <QVBoxLayout>

namespace {

QPushButton* Make_Button(QWidget* parent, const char* caption, int left)
{
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setGeometry(left, 9, 101, 23);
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
}

void TForm1::Build_Layout()
{
    setObjectName(QStringLiteral("Form1"));
    // A tool window's frame: title and close button only. Qt::Tool itself is
    // not used, as it would make the window an auxiliary one that does not end
    // the program when closed.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setGeometry(186, 129, 799, 566);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(8, 8, 789, 47);
    Panel1->setFrameStyle(QFrame::Box | QFrame::Plain);
    Panel1->setLineWidth(1);
    Panel1->setAutoFillBackground(true);
    QPalette silver = Panel1->palette();
    silver.setColor(QPalette::Window, QColor(192, 192, 192));
    Panel1->setPalette(silver);

    ButtSelectDir = Make_Button(Panel1, "Select Directory", 9);
    ButtLoad = Make_Button(Panel1, "Load Image", 112);
    ButtLoadargb = Make_Button(Panel1, "Load ARGB", 216);
    ButtSaveargb = Make_Button(Panel1, "Save ARGB", 320);
    ButtSetTransparent = Make_Button(Panel1, "Set Transparent", 424);

    ImgTransparent = new TImage(Commands.ImgTransparent, Panel1);
    ImgTransparent->move(528, 8);

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setGeometry(8, 57, 789, 500);
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ScrollBox1->setHorizontalScrollBar(new PinnedScrollBar(Qt::Horizontal, 749));
    ScrollBox1->setVerticalScrollBar(new PinnedScrollBar(Qt::Vertical, 470));

    // The display sits at (9, 10) inside the box; the content follows its size.
    auto* content = new QWidget;
    auto* margin = new QVBoxLayout(content);
    margin->setContentsMargins(9, 10, 0, 0);
    margin->setSizeConstraint(QLayout::SetFixedSize);
    ImgPix = new TImage(Commands.ImgPix, content);
    ImgPix->setObjectName(QStringLiteral("ImgPix"));
    margin->addWidget(ImgPix);
    ScrollBox1->setWidget(content);

    // Tab order: the panel before the box; in the panel, Load Image first.
    setTabOrder(ButtLoad, ButtSelectDir);
    setTabOrder(ButtSelectDir, ButtLoadargb);
    setTabOrder(ButtLoadargb, ButtSaveargb);
    setTabOrder(ButtSaveargb, ButtSetTransparent);
    setTabOrder(ButtSetTransparent, ScrollBox1);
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
    connect(ImgPix, &TImage::MouseMoved, this, &TForm1::ImgPixMouseMove);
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
