// Picking the transparent colour through the window's commands: the click,
// Set Transparent, the swatch, and where the dialogs start.

#include "ColourCodecs.h"
#include "CommandsFixture.h"

#include <filesystem>
#include <vector>

namespace {

namespace fs = std::filesystem;

class PickingTest : public CommandsWindowTest {
protected:
    // 3 x 2: two pixels of one colour (green 0x24, lowest green bit set), one
    // that differs from it only in that bit, and others.
    void Load_Picture()
    {
        Write_Bytes(Path("pick.png"),
                    Png_Of_Rows({{0x402408, 0xFF0000, 0x402008}, {0x000000, 0x402408, 0xFFFFFF}}));
        Load_Image(Path("pick.png"));
        ASSERT_TRUE(dialogs.Errors.empty()) << Joined(dialogs.Errors);
    }
};

constexpr std::uint16_t Picked = 0x4121;  // the cell of (0x40, 0x24, 0x08)

TEST_F(PickingTest, PickedColourAloneIsTransparentInTheSavedMap)
{
    Load_Picture();
    Click_At(1, 1);
    EXPECT_EQ(MouseX, 1);
    EXPECT_EQ(MouseY, 1);
    EXPECT_EQ(Swatch(), expand_rgb565(Picked));
    EXPECT_EQ(TranspColor, 0);  // the click alone only shows the candidate

    Set_Transparent();
    EXPECT_EQ(TranspColor, Picked);
    Save_Map();
    EXPECT_EQ(Read_Bytes(Path("pick.map")),
              (Bytes{0x03, 0x00, 0x02, 0x00, 0x81, 0x20, 0x00, 0xFC, 0x81,
                     0xA0,  // (0,0) transparent; (2,0) differs in one bit
                     0x00, 0x80, 0x81, 0x20, 0xFF, 0xFF}));  // black now opaque
}

// Reduction merges colours: a key picked on a magenta ground also takes the
// pixels that only reduce to the same cell (an anti-aliased edge). The status
// line counts them and Show transparent marks them apart, whichever of the
// colours was picked; a key with no such pixels says nothing more.
TEST_F(PickingTest, KeyTellsThePixelsOfOtherColoursItTakes)
{
    // Magenta, two near magentas that reduce to its cell, red; magenta, white.
    Write_Bytes(Path("edge.png"),
                Png_Of_Rows({{0xFF00FF, 0xFA02FB, 0xFF0000}, {0xFF00FF, 0xF803F8, 0xFFFFFF}}));
    Load_Image(Path("edge.png"));
    ASSERT_TRUE(dialogs.Errors.empty()) << Joined(dialogs.Errors);
    const auto shown_key = [&] {
        std::vector<std::uint32_t> shown(3 * 2);
        commands.View.Render(0, 0, 3, 2, shown.data(), 3);
        return shown;
    };
    constexpr std::uint32_t Exact = 0xFFCCCCCC, Other = 0xFFF4C2D7, Red = 0xFFF80000,
                            White = 0xFFF8FCF8;

    Click_At(0, 0);
    Set_Transparent();
    EXPECT_EQ(TranspColor, 0xF81F);
    EXPECT_EQ(commands.TransparentCells, 4u);
    EXPECT_EQ(commands.OtherColourCells, 2u);
    EXPECT_NE(view.Status.find("4 transparent; 2 of them were other colours in the picture"),
              std::string::npos)
        << view.Status;
    commands.Run(&FormCommands::Toggle_Show_Transparent);
    EXPECT_EQ(shown_key(), (std::vector<std::uint32_t>{Exact, Other, Red, Exact, Other, White}));

    // The near colour picked: the magentas are the others now.
    Click_At(1, 0);
    Set_Transparent();
    EXPECT_EQ(commands.OtherColourCells, 3u);
    EXPECT_EQ(shown_key(), (std::vector<std::uint32_t>{Other, Exact, Red, Other, Other, White}));
    commands.Run(&FormCommands::Undo_Set_Transparent);
    EXPECT_EQ(commands.OtherColourCells, 2u);
    EXPECT_NE(view.Status.find("2 of them were other colours"), std::string::npos) << view.Status;

    // The colour dialog's magenta stands for itself too.
    dialogs.Colours.push_back(0xFF00FF);
    commands.Run(&FormCommands::Choose_Swatch_Colour);
    Set_Transparent();
    EXPECT_EQ(commands.OtherColourCells, 2u);

    // Red has no near colours here: nothing more said.
    Click_At(2, 0);
    Set_Transparent();
    EXPECT_EQ(commands.TransparentCells, 1u);
    EXPECT_EQ(commands.OtherColourCells, 0u);
    EXPECT_EQ(view.Status.find("of them"), std::string::npos) << view.Status;

    // A map holds no picture's colours: its cells are what they are.
    Click_At(0, 0);
    Set_Transparent();
    Save_Map();
    Load_Map(Path("edge.map"));
    EXPECT_EQ(commands.TransparentCells, 4u);
    EXPECT_EQ(commands.OtherColourCells, 0u);
    EXPECT_EQ(shown_key(),
              (std::vector<std::uint32_t>{Exact, Exact, Red, Exact, Exact, 0xFFF8F8F8}));
}

TEST_F(PickingTest, SetTransparentBeforeAnyClickTakesBlack)
{
    Load_Picture();
    TranspColor = 0x1234;
    Set_Transparent();
    EXPECT_EQ(TranspColor, 0x0000);
}

TEST_F(PickingTest, ClickBeforeAnyMovePicksTheFirstCell)
{
    Load_Picture();
    Click();
    EXPECT_EQ(Swatch(), expand_rgb565(Picked));
}

TEST_F(PickingTest, PickingShowsTheReducedColourNotTheSource)
{
    Write_Bytes(Path("odd.png"), Png_Of_Rows({{0xFF070B, 0xFF070B}, {0xFF070B, 0xFF070B}}));
    Load_Image(Path("odd.png"));
    Click_At(1, 1);
    EXPECT_EQ(Swatch(), 0x000804F8u);
    Set_Transparent();
    EXPECT_EQ(TranspColor, 0xF821);
}

TEST_F(PickingTest, ClickRecordedOutsideTheImageIsIgnored)
{
    Load_Picture();
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {3, 0}, {0, 2}, {70000, 5}}) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        commands.ImgTransparent.Fill(0x123456);
        Click_At(x, y);
        EXPECT_EQ(Swatch(), 0x123456u);
    }
    Point_At(-1, -1);
    EXPECT_EQ(MouseX, 0xFFFF);  // kept to 16 bits
}

TEST_F(PickingTest, NewPictureTurnsSwatchBlackAndKeyBackToZero)
{
    Load_Picture();
    Click_At(1, 0);
    Set_Transparent();
    ASSERT_EQ(TranspColor, 0xF800);
    Load_Picture();
    EXPECT_EQ(Swatch(), 0u);
    EXPECT_EQ(TranspColor, 0);
}

TEST_F(PickingTest, AfterMapLoadSwatchKeepsEarlierPickAndSetTransparentReplacesKey)
{
    Load_Picture();
    Click_At(1, 0);                                                    // red
    Write_Bytes(Path("m.map"), {0x01, 0x00, 0x01, 0x00, 0x1F, 0x00});  // transparent blue
    Load_Map(Path("m.map"));
    EXPECT_EQ(TranspColor, 0x001F);
    EXPECT_EQ(Swatch(), expand_rgb565(0xF800));
    Set_Transparent();
    EXPECT_EQ(TranspColor, 0xF800);
}

TEST_F(PickingTest, CancelledSelectDirectoryKeepsWhereDialogsStart)
{
    const fs::path before = WorkDir;
    dialogs.Answers.push_back(std::nullopt);
    commands.Run(&FormCommands::ButtSelectDirClick);
    EXPECT_EQ(dialogs.Messages, Texts{"Select Directory was cancelled"});
    ASSERT_EQ(dialogs.FoldersOpened.size(), 1u);
    EXPECT_EQ(dialogs.FoldersOpened[0].InitialDir, before);
    EXPECT_EQ(WorkDir, before);
    Load_Image(Path("none.png"));
    EXPECT_EQ(dialogs.Opened.back().InitialDir, before);
}

TEST_F(PickingTest, ChosenDirectoryIsWhereBothOpenDialogsStart)
{
    const fs::path pictures = Path("pictures");
    ASSERT_TRUE(fs::create_directory(pictures));
    dialogs.Answers.push_back(pictures);
    commands.Run(&FormCommands::ButtSelectDirClick);
    EXPECT_TRUE(dialogs.Messages.empty());
    EXPECT_EQ(WorkDir, pictures);

    Load_Picture();
    EXPECT_EQ(dialogs.Opened.back().InitialDir, WorkDir);
    Save_Map();
    EXPECT_TRUE(fs::exists(Path("pick.map")));  // still beside the picture
    Load_Map(Path("pick.map"));
    EXPECT_EQ(dialogs.Opened.back().InitialDir, WorkDir);
}

}  // namespace
