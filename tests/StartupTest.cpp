/*
 * Checks the main window built by the fixture: caption, geometry, black display and swatch, stored
 * load choices, toolbar, tab order, scrolling, and going on after a failed command. The tests
 * click real widgets, then read widget properties, the form's Commands and globals such as
 * TranspColor and ImageFileName. Messages and errors land in the lists of the scripted dialogs, so
 * no test waits for a user. Positions are exact pixels, so moving a widget means changing the
 * numbers here too.
 */
#include "Pictures.h"
#include "WindowFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QFile>

namespace {

// Spelled out rather than taken from AppTitle, so a change to either the caption or AppTitle fails
// the first test.
constexpr const char* Title =
    "Gridmosa : Image to STM32F7 Discovery MMBasic Map file converter version 2.0";

using StartupTest = WindowTest;

TEST_F(StartupTest, OpensWithTitleBlackDisplayAndBlackSwatch)
{
    EXPECT_EQ(Caption(), QString(Title));
    EXPECT_EQ(QString::fromStdString(AppTitle), QString(Title));
    // The form's place and size, with the choices for Load Image and the
    // status bar below the scroll box,
    // moved in only where the screen is too small to hold it there.
    const QRect placed(186, 129, 799, 612), room = form->screen()->availableGeometry();
    EXPECT_EQ(form->size(), placed.size());
    EXPECT_TRUE(room.contains(form->geometry())) << room.width() << " x " << room.height();
    // The exact place is checked only where the whole rectangle fits: the free area must reach x =
    // 186 + 799 = 985 and y = 129 + 612 = 741. On a smaller screen the two checks above still hold
    // the size and keep the form on screen.
    if (room.contains(placed)) {
        EXPECT_EQ(form->geometry(), placed);
    }

    EXPECT_EQ(form->ImgPix->Width(), 740);
    EXPECT_EQ(form->ImgPix->Height(), 460);
    EXPECT_EQ(ImgWidth, 740);
    EXPECT_EQ(ImgHeight, 460);
    const QImage& display = form->ImgPix->Bitmap();
    EXPECT_EQ(display.size(), QSize(740, 460));
    EXPECT_EQ(display, Filled(740, 460, qRgb(0, 0, 0)));

    EXPECT_EQ(form->ImgTransparent->geometry(), QRect(528, 8, 29, 28));
    EXPECT_EQ(form->ImgTransparent->Bitmap(), Filled(29, 28, qRgb(0, 0, 0)));

    EXPECT_EQ(form->TransparentFromPicture->geometry(), QRect(8, 560, 200, 21));
    EXPECT_EQ(form->TransparentFromPicture->text(), "Transparent from picture");
    EXPECT_EQ(form->FitOnLoad->geometry(), QRect(216, 560, 44, 21));
    EXPECT_EQ(form->FitSize->geometry(), QRect(262, 558, 100, 23));
    EXPECT_EQ(form->DitherOnLoad->geometry(), QRect(372, 560, 70, 21));

    EXPECT_EQ(TranspColor, 0);
    EXPECT_TRUE(ImageFileName.empty());
    EXPECT_TRUE(MapFileName.empty());
    EXPECT_TRUE(dialogs.Messages.empty());
}

// The window starts with the choices below the display as the last one left
// them: off, and 480 x 272 offered, the first time.
TEST_F(StartupTest, LoadChoicesAreKeptBetweenRuns)
{
    EXPECT_FALSE(form->TransparentFromPicture->isChecked());
    EXPECT_FALSE(form->FitOnLoad->isChecked());
    EXPECT_FALSE(form->DitherOnLoad->isChecked());
    EXPECT_EQ(form->FitSize->currentText(), "480 x 272");
    form->TransparentFromPicture->click();
    form->FitOnLoad->click();
    form->DitherOnLoad->click();
    form->FitSize->setCurrentText("320 x 240");
    EXPECT_TRUE(form->Commands.TransparentFromPicture);
    // The new form is built before the assignment destroys the old one, so the choices must
    // already be stored by then; saving them only in the destructor would fail here.
    form = std::make_unique<TForm1>(dialogs);
    EXPECT_TRUE(form->TransparentFromPicture->isChecked());
    EXPECT_TRUE(form->Commands.TransparentFromPicture);
    EXPECT_TRUE(form->Commands.DitherOnLoad);
    // An assertion, since the next lines dereference the size and it is empty when nothing is to
    // be fitted.
    ASSERT_TRUE(form->Commands.FitOnLoad);
    EXPECT_EQ(form->Commands.FitOnLoad->Width, 320);
    EXPECT_EQ(form->Commands.FitOnLoad->Height, 240);
    // A size that is not one fits nothing.
    form->FitSize->setCurrentText("320 x");
    // The box is still ticked here; the unfinished text alone empties the size.
    EXPECT_FALSE(form->Commands.FitOnLoad);
    // A click toggles, so this unticks all three, and the third form shows that off is kept as
    // well as on.
    for (QCheckBox* choice : {form->TransparentFromPicture, form->FitOnLoad, form->DitherOnLoad})
        choice->click();
    form->FitSize->setCurrentText("480 x 272");
    form = std::make_unique<TForm1>(dialogs);
    EXPECT_FALSE(form->Commands.TransparentFromPicture);
    EXPECT_FALSE(form->Commands.FitOnLoad);
    EXPECT_FALSE(form->Commands.DitherOnLoad);
}

TEST_F(StartupTest, WorkDirIsTheProgramsFolderEndingInASeparator)
{
    EXPECT_TRUE(From_Path(WorkDir).endsWith(QDir::separator()));
    // Compared as QDir, which does not count the closing separator that the line above requires.
    EXPECT_EQ(QDir(From_Path(WorkDir)), QDir(QCoreApplication::applicationDirPath()));
    EXPECT_EQ(form->F_Open.InitialDir, WorkDir);
}

TEST_F(StartupTest, ToolbarHoldsFiveButtonsAtTheirPlaces)
{
    // The left edges are listed one by one because the gaps differ: 9 + 101 = 110 leaves 2 pixels
    // before 112, while 112 + 101 = 213 leaves 3 before 216.
    struct Button {
        QPushButton* button;
        const char* caption;
        int left;
    } buttons[] = {
        {form->ButtSelectDir, "Select Directory", 9},
        {form->ButtLoad, "Load Image", 112},
        {form->ButtLoadargb, "Load ARGB", 216},
        {form->ButtSaveargb, "Save ARGB", 320},
        {form->ButtSetTransparent, "Set Transparent", 424},
    };
    for (const Button& b : buttons) {
        SCOPED_TRACE(b.caption);
        EXPECT_EQ(b.button->text(), QString(b.caption));
        EXPECT_EQ(b.button->parentWidget(), form->Panel1);
        EXPECT_EQ(b.button->geometry(), QRect(b.left, 9, 101, 23));
    }
    EXPECT_EQ(form->Panel1->geometry(), QRect(8, 8, 789, 47));
    EXPECT_EQ(form->Panel1->palette().color(QPalette::Window), QColor(192, 192, 192));
    EXPECT_EQ(form->ScrollBox1->geometry(), QRect(8, 57, 789, 500));
    EXPECT_EQ(form->ImgPix->pos(), QPoint(9, 10));
}

TEST_F(StartupTest, TabOrderStartsWithLoadImage)
{
    // Focus goes to Load Image before Select Directory, though Select Directory stands further
    // left. The chain also links widgets that take no focus, so none may come between these
    // buttons.
    EXPECT_EQ(form->ButtLoad->nextInFocusChain(), form->ButtSelectDir);
    EXPECT_EQ(form->ButtSelectDir->nextInFocusChain(), form->ButtLoadargb);
    EXPECT_EQ(form->ButtLoadargb->nextInFocusChain(), form->ButtSaveargb);
    EXPECT_EQ(form->ButtSaveargb->nextInFocusChain(), form->ButtSetTransparent);
}

TEST_F(StartupTest, ScrollBoxScrollsADisplayLargerThanItself)
{
    form->show();
    form->ImgPix->SetSize(2000, 1500);
    // The scroll ranges follow the new size once pending events have run; a maximum of 0 means
    // there is nothing to scroll.
    QCoreApplication::processEvents();
    EXPECT_GT(form->ScrollBox1->horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(form->ScrollBox1->verticalScrollBar()->maximum(), 0);
    form->ImgPix->SetSize(100, 100);
    QCoreApplication::processEvents();
    EXPECT_EQ(form->ScrollBox1->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(form->ScrollBox1->verticalScrollBar()->maximum(), 0);
}

TEST_F(StartupTest, ErrorInACommandReachesTheErrorDialogAndTheWindowGoesOn)
{
    // Only the name counts, as no picture.png is written: the save further down derives
    // picture.map from it.
    ImageFileName = To_Path(Path("picture.png"));
    PictureLoaded = true;
    Load_Map(Path("missing.map"));
    ASSERT_EQ(dialogs.Errors.size(), 1u);
    EXPECT_TRUE(Contains(dialogs.Errors[0], Path("missing.map"))) << dialogs.Errors[0];
    form->ButtSaveargb->click();  // the next command runs as usual
    // Still one error, the earlier one, so the save added none.
    EXPECT_EQ(dialogs.Errors.size(), 1u);
    EXPECT_TRUE(QFile::exists(Path("picture.map")));
}

}  // namespace
