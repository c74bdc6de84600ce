// The Qt window's display of what it reads: pixels one for one whatever the
// file's name says, the pick under a pointer at a fractional position, the
// scroll box's steps, and Qt's logging rules, which change nothing.

#include "ColourCodecs.h"
#include "Pictures.h"
#include "WindowFixture.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {

using WindowDisplayTest = WindowTest;

// Whether a picture is whole is the decoder's word, not a log line: a user's
// logging rules that silence everything change nothing.
TEST_F(WindowDisplayTest, LoggingRulesThatSilenceEverythingChangeNothing)
{
    const QByteArray jpeg = Encoded(Photo(40, 30), "JPG", 90);
    Write_File(Path("cut.jpg"), jpeg.left(jpeg.size() * 6 / 10));
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    Load_Image(Path("cut.jpg"));
    QLoggingCategory::setFilterRules(QString());
    ASSERT_EQ(dialogs.Errors.size(), 1u);
    EXPECT_TRUE(Ends_With(dialogs.Errors[0], "its data ends early")) << dialogs.Errors[0];
}

// ---- The display and the pointer

TEST_F(WindowDisplayTest, PictureNamedLikeAHighResolutionVariantIsShownOneForOne)
{
    Save_Picture(From_Rows({{qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)},
                            {qRgb(0, 0, 0), qRgb(255, 255, 0), qRgb(255, 255, 255)}}),
                 Path("tile@2x.png"), "PNG");
    Show_Window();
    Load_Image(Path("tile@2x.png"));
    ASSERT_TRUE(dialogs.Errors.empty()) << Joined(dialogs.Errors);
    EXPECT_EQ(form->ImgPix->size(), QSize(3, 2));
    const QImage painted = form->ImgPix->grab().toImage();
    ASSERT_EQ(painted.size(), QSize(3, 2));
    EXPECT_EQ(painted.pixel(2, 1) & 0xFFFFFF, 0xF8FCF8u);  // the last pixel, white as displayed
    EXPECT_EQ(painted.pixel(1, 1) & 0xFFFFFF, 0xF8FC00u);
}

void Send_Mouse(QWidget* widget, QEvent::Type type, QPointF at)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

TEST_F(WindowDisplayTest, ClickAtAFractionalPositionPicksTheCellUnderThePointer)
{
    const std::vector<std::vector<QRgb>> colours = {
        {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)},
        {qRgb(8, 8, 8), qRgb(255, 255, 0), qRgb(255, 255, 255)}};
    Save_Picture(From_Rows(colours), Path("pick.png"), "PNG");
    Load_Image(Path("pick.png"));
    const struct {
        QPointF at;
        int x, y;
    } cases[] = {
        {{0.4, 0.4}, 0, 0}, {{1.4, 0.6}, 1, 0}, {{1.6, 1.4}, 1, 1},
        {{2.6, 1.6}, 2, 1}, {{0.6, 1.6}, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.at.x()) + "," + std::to_string(c.at.y()));
        form->ImgTransparent->Fill(0x123456);
        Send_Mouse(form->ImgPix, QEvent::MouseMove, c.at);
        Send_Mouse(form->ImgPix, QEvent::MouseButtonPress, c.at);
        Send_Mouse(form->ImgPix, QEvent::MouseButtonRelease, c.at);
        EXPECT_EQ(MouseX, c.x);
        EXPECT_EQ(MouseY, c.y);
        const QRgb colour = colours[std::size_t(c.y)][std::size_t(c.x)];
        EXPECT_EQ(Swatch(),
                  expand_rgb565(pack_rgb565(qRed(colour), qGreen(colour), qBlue(colour))));
    }
}

// ---- Captions and the scroll box

TEST_F(WindowDisplayTest, ScrollBoxPagesByTheLaidOutSteps)
{
    Save_Picture(Filled(1200, 900, qRgb(0, 255, 0)), Path("large.png"), "PNG");
    Show_Window();
    Load_Image(Path("large.png"));
    QCoreApplication::processEvents();
    form->resize(700, 500);
    QCoreApplication::processEvents();
    EXPECT_GT(form->ScrollBox1->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(form->ScrollBox1->horizontalScrollBar()->pageStep(), 749);
    EXPECT_EQ(form->ScrollBox1->verticalScrollBar()->pageStep(), 470);
}

}  // namespace
