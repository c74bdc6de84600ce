// The Qt window around the form: a view that follows the window, the zoom by
// wheel and keys with the click still picking the cell under the pointer,
// the display painted zoomed and with the key made visible, the status bar,
// the colour dialog from the swatch, and files dropped on the window.

#include "ColourCodecs.h"
#include "Pictures.h"
#include "WindowFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QUrl>
#include <QWheelEvent>

namespace {

class WindowViewTest : public WindowTest {
protected:
    void SetUp() override
    {
        // Shown, so that it is laid out and takes the pointer as a user's window does.
        Show_Window();
    }
    // 4 x 3: a different colour in each cell, black at (1, 1) and (3, 2).
    void Load_Cells()
    {
        std::vector<std::vector<QRgb>> rows(3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                rows[std::size_t(y)].push_back(qRgb(8 + x * 64, 4 + y * 80, 200));
        rows[1][1] = rows[2][3] = qRgb(0, 0, 0);
        Save_Picture(From_Rows(rows), Path("cells.png"), "PNG");
        Load_Image(Path("cells.png"));
        ASSERT_TRUE(dialogs.Errors.empty()) << dialogs.Errors.front();
    }
    QString Status() const { return form->Status_Text(); }
    // Ctrl and the wheel over the scroll box's view at (x, y).
    void Ctrl_Wheel(int notches, QPoint at)
    {
        QWidget* view = form->ScrollBox1->viewport();
        QWheelEvent wheel(at, view->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                          Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view, &wheel);
    }
};

// The scroll box's content follows the display: a smaller picture after a
// larger one leaves no room to scroll into.
TEST_F(WindowViewTest, SmallerPictureAfterLargerShrinksTheScrolledContent)
{
    Save_Picture(Filled(1200, 900, qRgb(0, 255, 0)), Path("large.png"), "PNG");
    Save_Picture(Filled(3, 2, qRgb(0, 0, 255)), Path("small.png"), "PNG");
    Load_Image(Path("large.png"));
    QCoreApplication::processEvents();
    EXPECT_GT(form->ScrollBox1->widget()->width(), 1200);
    Load_Image(Path("small.png"));
    QCoreApplication::processEvents();
    EXPECT_EQ(form->ImgPix->size(), QSize(3, 2));
    EXPECT_LT(form->ScrollBox1->widget()->width(), 100);
}

// What the buttons and the display do is tested on the commands; here, that
// each button and a click on the display reach them.
TEST_F(WindowViewTest, ButtonsAndAClickOnTheDisplayRunTheirCommands)
{
    const QString pictures = Path("pictures");
    ASSERT_TRUE(QDir().mkdir(pictures));
    dialogs.Answers.push_back(To_Path(pictures));
    form->ButtSelectDir->click();
    EXPECT_EQ(From_Path(WorkDir), pictures);
    Load_Cells();  // Load Image
    Click_At(1, 0);
    EXPECT_EQ(Swatch(), expand_rgb565(xrgb32_to_rgb565(qRgb(72, 4, 200))));
    form->ButtSetTransparent->click();
    EXPECT_EQ(TranspColor, xrgb32_to_rgb565(qRgb(72, 4, 200)));
    Save_Map();
    ASSERT_TRUE(QFile::exists(Path("cells.map")));
    TranspColor = 0;
    Load_Map(Path("cells.map"));
    EXPECT_EQ(From_Path(MapFileName), Path("cells.map"));
    // The key as the map holds it: its lowest green bit dropped.
    EXPECT_EQ(TranspColor, xrgb32_to_rgb565(qRgb(72, 4, 200)) & ~0x0020);
    EXPECT_TRUE(dialogs.Errors.empty()) << Joined(dialogs.Errors);
}

TEST_F(WindowViewTest, ViewFollowsTheWindowDownToAMinimumThatKeepsEveryButton)
{
    form->resize(1200, 900);
    // Below the view, the choices for Load Image, then the status bar.
    EXPECT_EQ(form->ScrollBox1->geometry(), QRect(8, 57, 1190, 900 - 57 - 55));
    EXPECT_EQ(form->TransparentFromPicture->y(), 900 - 55 + 3);
    EXPECT_EQ(form->FitSize->y(), 900 - 55 + 1);
    EXPECT_EQ(form->StatusBar->geometry().bottom(), 900 - 5);
    EXPECT_EQ(form->Panel1->width(), 1190);
    form->resize(100, 100);
    EXPECT_EQ(form->size(), form->minimumSize());
    for (QWidget* control :
         std::initializer_list<QWidget*>{form->ButtSetTransparent, form->ShowTransparent})
        EXPECT_LE(form->Panel1->mapTo(form.get(), control->geometry().bottomRight()).x(),
                  form->width())
            << control->objectName().toStdString();
}

TEST_F(WindowViewTest, ZoomedByWheelTheClickStillPicksTheCellUnderThePointer)
{
    Load_Cells();
    EXPECT_EQ(Status(), "4 x 3, 2 transparent, zoom 100 %");
    // Two notches at the view's (9 + 2, 10 + 1): cell (2, 1) stays under the pointer.
    Ctrl_Wheel(2, QPoint(11, 11));
    EXPECT_EQ(form->Commands.View.DisplayZoom, (Zoom{3, 1}));
    EXPECT_EQ(form->ImgPix->size(), QSize(12, 9));
    // Cell (2, 1) is screen pixels 6-8 across and 3-5 down at 300 %.
    for (const auto& [x, y, cellX, cellY] :
         {std::tuple{6, 3, 2, 1}, {8, 5, 2, 1}, {9, 5, 3, 1}, {1, 2, 0, 0}, {11, 8, 3, 2}}) {
        form->ImgTransparent->Fill(0x123456);
        Click_At(x, y);
        EXPECT_EQ(Swatch(), expand_rgb565(PixArray[cellX][cellY])) << x << ", " << y;
        EXPECT_EQ(MouseX, cellX);
        EXPECT_EQ(MouseY, cellY);
    }
    EXPECT_TRUE(Status().startsWith("(3, 2)  RGB565 0x0000  shown #000000  map 0x0000 transparent"))
        << Status().toStdString();

    // The screen at 300 %, cell by cell: each cell a 3 x 3 square of its
    // colour (with the focus elsewhere, no keyboard frame round the last pick).
    form->ButtSetTransparent->setFocus();
    const QImage shot = form->ImgPix->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shot.size(), QSize(12, 9));
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x)
            ASSERT_EQ(shot.pixel(x, y) & 0xFFFFFF,
                      rgb565_to_xrgb32(PixArray[x / 3][y / 3]) & 0xFFFFFF)
                << x << ", " << y;

    // Ctrl+0: 1:1 again, one screen pixel a cell.
    QTest::keyClick(form.get(), Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(form->ImgPix->size(), QSize(4, 3));
    EXPECT_EQ(form->ImgPix->grab().toImage().convertToFormat(QImage::Format_RGB32),
              form->ImgPix->Bitmap());
    // The other zoom keys of the commands' table: Plus, Plus unshifted, Minus.
    const struct {
        Qt::Key key;
        Zoom zoom;
    } steps[] = {{Qt::Key_Equal, {2, 1}}, {Qt::Key_Plus, {3, 1}}, {Qt::Key_Minus, {2, 1}}};
    for (const auto& step : steps) {
        QTest::keyClick(form.get(), step.key, Qt::ControlModifier);
        EXPECT_EQ(form->Commands.View.DisplayZoom, step.zoom) << step.key;
    }
    // Ctrl+9: as large as the view holds.
    QTest::keyClick(form.get(), Qt::Key_9, Qt::ControlModifier);
    EXPECT_EQ(form->Commands.View.DisplayZoom, (Zoom{32, 1}));
}

// A picture larger than the view, scrolled: zooming in and out by the wheel
// keeps the cell under the pointer where it was (while the display is larger
// than the view: a smaller one cannot be scrolled to keep it).
TEST_F(WindowViewTest, ZoomKeepsTheCellUnderThePointerOfAScrolledView)
{
    Save_Picture(Filled(900, 700, qRgb(10, 20, 30)), Path("large.png"), "PNG");
    Load_Image(Path("large.png"));
    QCoreApplication::processEvents();  // the scroll box takes the display's new size
    QScrollBar* across = form->ScrollBox1->horizontalScrollBar();
    QScrollBar* down = form->ScrollBox1->verticalScrollBar();
    across->setValue(100);
    down->setValue(80);
    const QPoint pointer(200, 150);
    auto cell_under = [&] {
        const QPoint at = form->ImgPix->mapFrom(form->ScrollBox1->viewport(), pointer);
        return QPoint(Cell_At(at.x(), form->Commands.View.DisplayZoom),
                      Cell_At(at.y(), form->Commands.View.DisplayZoom));
    };
    const QPoint before = cell_under();
    EXPECT_EQ(before, QPoint(100 - 9 + 200, 80 - 10 + 150));
    for (const int notches : {1, 2, -1, -2}) {
        Ctrl_Wheel(notches, pointer);
        EXPECT_EQ(cell_under(), before) << form->Commands.View.DisplayZoom.Percent();
    }
    EXPECT_EQ(form->Commands.View.DisplayZoom, Zoom{});
}

// At any screen scaling (the test command runs this at QT_SCALE_FACTOR 1.25,
// 1.5, 1.75 and 2 too): the display works in device pixels, each cell whole
// device pixels, and the pointer over any device pixel of a cell picks that
// cell, as positions come from the screen (device pixels over the ratio).
TEST_F(WindowViewTest, EveryDevicePixelOfACellPicksItAndShowsIt)
{
    Load_Cells();
    const double ratio = form->ImgPix->Ratio();
    if (const char* scale = std::getenv("QT_SCALE_FACTOR")) {
        ASSERT_DOUBLE_EQ(ratio, std::atof(scale));
    }
    for (const Zoom zoom : {Zoom{1, 1}, Zoom{3, 1}}) {
        form->Commands.View.DisplayZoom = zoom;
        form->ImgPix->Follow_Size();
        const int across = 4 * zoom.In, down = 3 * zoom.In;
        // The window's device pixels, from the one the display starts at.
        const QPoint origin = form->ImgPix->Device_Origin();
        const QPointF offset = form->ImgPix->mapTo(form.get(), QPointF(0, 0));
        for (int dy = 0; dy < down; ++dy)
            for (int dx = 0; dx < across; ++dx) {
                const QPointF at =
                    QPointF((origin.x() + dx + 0.5) / ratio, (origin.y() + dy + 0.5) / ratio) -
                    offset;
                QMouseEvent move(QEvent::MouseMove, at, form->ImgPix->mapToGlobal(at), Qt::NoButton,
                                 Qt::NoButton, Qt::NoModifier);
                QCoreApplication::sendEvent(form->ImgPix, &move);
                ASSERT_EQ(QPoint(MouseX, MouseY), QPoint(dx / zoom.In, dy / zoom.In))
                    << "device pixel " << dx << ", " << dy << " at " << zoom.Percent();
                ASSERT_TRUE(
                    Status().startsWith(QString("(%1, %2)").arg(dx / zoom.In).arg(dy / zoom.In)))
                    << Status().toStdString();
            }
        // Drawn at the screen's own resolution: every device pixel its cell's colour.
        const QImage shot = form->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_GE(shot.width(), origin.x() + across);
        ASSERT_GE(shot.height(), origin.y() + down);
        for (int dy = 0; dy < down; ++dy)
            for (int dx = 0; dx < across; ++dx)
                ASSERT_EQ(shot.pixel(origin.x() + dx, origin.y() + dy) & 0xFFFFFF,
                          rgb565_to_xrgb32(PixArray[dx / zoom.In][dy / zoom.In]) & 0xFFFFFF)
                    << "device pixel " << dx << ", " << dy << " at " << zoom.Percent();
    }
}

// The wheel scrolls the view and the pointer does not move: a click picks
// the cell now under it, and the status bar names that one.
TEST_F(WindowViewTest, AClickAfterAScrollWithoutMotionPicksTheCellNowUnderThePointer)
{
    std::vector<std::vector<QRgb>> rows(600);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 40; ++x)
            rows[std::size_t(y)].push_back(qRgb(x * 6, y % 200, 100));
    Save_Picture(From_Rows(rows), Path("tall.png"), "PNG");
    Load_Image(Path("tall.png"));
    QCoreApplication::processEvents();  // the scroll box takes the display's new size
    const QPoint at(20, 30);            // on the display: cell (20, 30)
    QTest::mouseMove(form->ImgPix, at);
    ASSERT_EQ(QPoint(MouseX, MouseY), QPoint(20, 30));
    form->ScrollBox1->verticalScrollBar()->setValue(form->ScrollBox1->verticalScrollBar()->value() +
                                                    50);
    // The pointer has not moved on the screen: over the display, 50 pixels further down.
    QTest::mouseClick(form->ImgPix, Qt::LeftButton, Qt::NoModifier, at + QPoint(0, 50));
    EXPECT_EQ(QPoint(MouseX, MouseY), QPoint(20, 80));
    EXPECT_EQ(Swatch(), expand_rgb565(PixArray[20][80]));
    EXPECT_TRUE(Status().startsWith("(20, 80)")) << Status().toStdString();
}

TEST_F(WindowViewTest, ShowTransparentPaintsACheckerboardOverTheKeyOnly)
{
    Load_Cells();
    const QImage before = form->ImgPix->Bitmap().copy();
    form->ShowTransparent->setChecked(true);
    const QImage shot = form->ImgPix->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shot.pixel(1, 1) & 0xFFFFFF, 0xCCCCCCu);
    EXPECT_EQ(shot.pixel(3, 2) & 0xFFFFFF, 0xCCCCCCu);
    EXPECT_EQ(shot.pixel(0, 0), before.pixel(0, 0));
    EXPECT_EQ(form->ImgPix->Bitmap(), before);  // the display's pixels are unchanged
    // Another key: the checkerboard follows it, and the count. (Not at
    // (0, 0): QTest takes a null point for the widget's middle.)
    Click_At(0, 1);
    form->ButtSetTransparent->click();
    EXPECT_TRUE(Status().endsWith("4 x 3, 1 transparent, zoom 100 %")) << Status().toStdString();
    form->ButtSetTransparent->setFocus();  // no keyboard frame round the clicked cell
    const QImage again = form->ImgPix->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(again.pixel(0, 1) & 0xFFFFFF, 0xCCCCCCu);
    EXPECT_EQ(again.pixel(1, 1), before.pixel(1, 1));
}

TEST_F(WindowViewTest, DoubleClickedSwatchOpensTheColourDialog)
{
    dialogs.Colours.push_back(0x00FF00FFu);  // magenta
    QTest::mouseDClick(form->ImgTransparent, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(Swatch(), expand_rgb565(0xF81F));
    form->ButtSetTransparent->click();
    EXPECT_EQ(TranspColor, 0xF81F);
    // In the fit size's text field Ctrl+Z is the field's own.
    form->FitSize->setFocus();
    QTest::keyClick(form->FitSize->lineEdit(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(TranspColor, 0xF81F);
    // Elsewhere, Ctrl+Z: the key before it back, and the swatch with it.
    form->ButtSetTransparent->setFocus();
    QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(TranspColor, 0x0000);
    EXPECT_EQ(Swatch(), expand_rgb565(0x0000));
}

// A status text wider than the bar: its start shown, cut at the end with an
// ellipsis (not mid-word at the bar's edge), the whole of it the tooltip.
TEST_F(WindowViewTest, StatusTooLongForTheBarEndsInAnEllipsis)
{
    Load_Cells();
    EXPECT_EQ(form->StatusBar->text(), Status());
    EXPECT_TRUE(form->StatusBar->toolTip().isEmpty());
    // Saved under a long name: "Saved nnn....map: ..." leads the status.
    const QString longName = Path(std::string(120, 'n') + ".png");
    Save_Picture(Filled(4, 3, qRgb(255, 0, 0)), longName, "PNG");
    Load_Image(longName);
    Save_Map();
    ASSERT_TRUE(Status().startsWith("Saved nnn")) << Status().toStdString();
    const QString shown = form->StatusBar->text();
    ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(Status().startsWith(shown.chopped(1))) << shown.toStdString();
    EXPECT_LE(form->StatusBar->fontMetrics().horizontalAdvance(shown),
              form->StatusBar->contentsRect().width());
    EXPECT_EQ(form->StatusBar->toolTip(), Status());
}

TEST_F(WindowViewTest, DroppedPictureAndMapAreOpened)
{
    Save_Picture(Filled(5, 4, qRgb(255, 0, 0)), Path("red.png"), "PNG");
    auto drop = [&](const QString& file) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file)});
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(form.get(), &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent dropped(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form.get(), &dropped);
        // The drop is over before the file is opened and any message shown.
        EXPECT_TRUE(dialogs.Errors.empty());
        QCoreApplication::processEvents();
    };
    // A file that is no picture: refused, its message after the drop.
    QFile text(Path("text.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly) && text.write("no picture") > 0);
    text.close();
    drop(Path("text.txt"));
    ASSERT_EQ(dialogs.Errors.size(), 1u);
    dialogs.Errors.clear();
    drop(Path("red.png"));
    EXPECT_EQ(form->ImgPix->Width(), 5);
    EXPECT_EQ(Caption(), Path("red.png"));
    Save_Map();
    Load_Cells();
    drop(Path("red.map"));
    EXPECT_EQ(form->ImgPix->Width(), 5);
    EXPECT_EQ(Shown(0, 0), expand_rgb565(0xF800));
    EXPECT_EQ(Caption(), Path("red.map"));
    EXPECT_TRUE(dialogs.Opened.size() == 1);  // only Load_Cells' dialog
}

}  // namespace
