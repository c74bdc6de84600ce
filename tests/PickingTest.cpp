#include "ColourCodecs.h"
#include "Pictures.h"
#include "WindowFixture.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

using Bytes = std::vector<std::uint8_t>;

class PickingTest : public WindowTest {
protected:
    // 3 x 2: two pixels of one colour (green 0x24, lowest green bit set), one
    // that differs from it only in that bit, and others.
    void Load_Picture()
    {
        Save_Picture(From_Rows({{qRgb(0x40, 0x24, 0x08), qRgb(255, 0, 0), qRgb(0x40, 0x20, 0x08)},
                                {qRgb(0, 0, 0), qRgb(0x40, 0x24, 0x08), qRgb(255, 255, 255)}}),
                     Path("pick.png"), "PNG");
        Load_Image(Path("pick.png"));
        ASSERT_TRUE(dialogs.Errors.empty()) << Joined(dialogs.Errors);
    }
};

constexpr std::uint16_t Picked = 0x4121;  // the cell of (0x40, 0x24, 0x08)

TEST_F(PickingTest, PickedColourAloneIsTransparentInTheSavedMap)
{
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    Load_Picture();
    Click_At(1, 1);
    EXPECT_EQ(MouseX, 1);
    EXPECT_EQ(MouseY, 1);
    EXPECT_EQ(Swatch(), expand_rgb565(Picked));
    EXPECT_EQ(TranspColor, 0);  // the click alone only shows the candidate

    form->ButtSetTransparent->click();
    EXPECT_EQ(TranspColor, Picked);
    Save_Map();
    EXPECT_EQ(Read_Bytes(folder / "pick.map"),
              (Bytes{0x03, 0x00, 0x02, 0x00, 0x81, 0x20, 0x00, 0xFC, 0x81,
                     0xA0,  // (0,0) transparent; (2,0) differs in one bit
                     0x00, 0x80, 0x81, 0x20, 0xFF, 0xFF}));  // black now opaque
}

TEST_F(PickingTest, SetTransparentBeforeAnyClickTakesBlack)
{
    Load_Picture();
    TranspColor = 0x1234;
    form->ButtSetTransparent->click();
    EXPECT_EQ(TranspColor, 0x0000);
}

TEST_F(PickingTest, ClickBeforeAnyMovePicksTheFirstCell)
{
    Load_Picture();
    emit form->ImgPix->Clicked();
    EXPECT_EQ(Swatch(), expand_rgb565(Picked));
}

TEST_F(PickingTest, PickingShowsTheReducedColourNotTheSource)
{
    Save_Picture(Filled(2, 2, qRgb(0xFF, 0x07, 0x0B)), Path("odd.png"), "PNG");
    Load_Image(Path("odd.png"));
    form->Pointer_Over_Display(1, 1);
    emit form->ImgPix->Clicked();
    EXPECT_EQ(Swatch(), 0x000804F8u);
    form->ButtSetTransparent->click();
    EXPECT_EQ(TranspColor, 0xF821);
}

TEST_F(PickingTest, ClickRecordedOutsideTheImageIsIgnored)
{
    Load_Picture();
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {3, 0}, {0, 2}, {70000, 5}}) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        form->ImgTransparent->Fill(0x123456);
        form->Pointer_Over_Display(x, y);
        emit form->ImgPix->Clicked();
        EXPECT_EQ(Swatch(), 0x123456u);
    }
    form->Pointer_Over_Display(-1, -1);
    EXPECT_EQ(MouseX, 0xFFFF);  // kept to 16 bits
}

TEST_F(PickingTest, NewPictureTurnsSwatchBlackAndKeyBackToZero)
{
    Load_Picture();
    form->Pointer_Over_Display(1, 0);
    emit form->ImgPix->Clicked();
    form->ButtSetTransparent->click();
    ASSERT_EQ(TranspColor, 0xF800);
    Load_Picture();
    EXPECT_EQ(Swatch(), 0u);
    EXPECT_EQ(TranspColor, 0);
}

TEST_F(PickingTest, AfterMapLoadSwatchKeepsEarlierPickAndSetTransparentReplacesKey)
{
    Load_Picture();
    form->Pointer_Over_Display(1, 0);  // red
    emit form->ImgPix->Clicked();
    Write_Bytes(folder / "m.map", {0x01, 0x00, 0x01, 0x00, 0x1F, 0x00});  // transparent blue
    Load_Map(Path("m.map"));
    EXPECT_EQ(TranspColor, 0x001F);
    EXPECT_EQ(Swatch(), expand_rgb565(0xF800));
    form->ButtSetTransparent->click();
    EXPECT_EQ(TranspColor, 0xF800);
}

TEST_F(PickingTest, CancelledSelectDirectoryKeepsWhereDialogsStart)
{
    const std::filesystem::path before = WorkDir;
    dialogs.Answers.push_back(std::nullopt);
    form->ButtSelectDir->click();
    EXPECT_EQ(dialogs.Messages, Texts{"Select Directory was cancelled"});
    ASSERT_EQ(dialogs.FoldersOpened.size(), 1u);
    EXPECT_EQ(dialogs.FoldersOpened[0].InitialDir, before);
    EXPECT_EQ(WorkDir, before);
    Load_Image(Path("none.png"));
    EXPECT_EQ(dialogs.Opened.back().InitialDir, before);
}

TEST_F(PickingTest, ChosenDirectoryIsWhereBothOpenDialogsStart)
{
    const QString pictures = Path("pictures");
    ASSERT_TRUE(QDir().mkdir(pictures));
    dialogs.Answers.push_back(To_Path(pictures));
    form->ButtSelectDir->click();
    EXPECT_TRUE(dialogs.Messages.empty());
    EXPECT_EQ(From_Path(WorkDir), pictures);

    Load_Picture();
    EXPECT_EQ(From_Path(dialogs.Opened.back().InitialDir), pictures);
    Save_Map();
    EXPECT_TRUE(QFile::exists(Path("pick.map")));  // still beside the picture
    Load_Map(Path("pick.map"));
    EXPECT_EQ(From_Path(dialogs.Opened.back().InitialDir), pictures);
}

}  // namespace
