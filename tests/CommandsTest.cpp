// The window's commands with scripted dialogs and no window at all: what each
// button and click does, in which order, with which message. The same tests
// run on Linux and, cross-built, under Wine.

#include "ColourCodecs.h"
#include "FormCommands.h"
#include "FormState.h"
#include "PictureFixtures.h"
#include "RecordingView.h"
#include "ScriptedDialogs.h"
#include "TempFolder.h"
#include "WorkingImage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string Utf8(const fs::path& path)
{
    const std::u8string text = fs::path(path).make_preferred().u8string();
    return std::string(text.begin(), text.end());
}

class CommandsTest : public testing::Test {
protected:
    CommandsTest()
    {
        ImageFileName.clear();
        MapFileName.clear();
        commands.FormCreate(folder.Path());
    }

    void Write(const std::string& name, const Bytes& bytes) { Write_Bytes(folder / name, bytes); }
    Bytes Read(const std::string& name) { return Read_Bytes(folder / name); }
    void Load_Image(const fs::path& path)
    {
        dialogs.Answers.push_back(path);
        commands.Run(&FormCommands::ButtLoadClick);
    }
    void Click_At(int x, int y)
    {
        commands.ImgPixMouseMove(x, y);
        commands.Run(&FormCommands::ImgPixClick);
    }

    TempFolder folder;
    ScriptedDialogs dialogs;
    RecordingView view;
    FormCommands commands{view, dialogs};
};

// A 3 x 1 RGB picture: red, a green that loses its low bits, blue.
const Bytes ThreeColours = Png_File(3, 1, 8, 2, {0, 255, 0, 0, 0, 0x27, 0, 0, 0, 255});

TEST_F(CommandsTest, StartsBlankInTheProgramsFolder)
{
    EXPECT_EQ(view.Caption, "Gridmosa : Image to STM32F7 Discovery MMBasic Map file converter "
                            "version " GRIDMOSA_VERSION);
    EXPECT_EQ(commands.ImgPix.Width(), 740);
    EXPECT_EQ(commands.ImgPix.Height(), 460);
    EXPECT_EQ(commands.ImgPix.Pixel(739, 459), 0u);
    EXPECT_EQ(commands.ImgTransparent.Width(), 29);
    EXPECT_EQ(commands.ImgTransparent.Height(), 28);
    EXPECT_EQ(WorkDir, (folder.Path() / "").make_preferred());
}

TEST_F(CommandsTest, LoadPickSetSaveAndLoadTheMapBack)
{
    Write("three.png", ThreeColours);
    Load_Image(folder.Path() / "three.png");
    ASSERT_TRUE(dialogs.Errors.empty()) << dialogs.Errors[0];
    ASSERT_EQ(dialogs.Opened.size(), 1u);
    EXPECT_EQ(dialogs.Opened[0].Filter,
              "Bitmap|*.bmp|Jpeg|*.jpg|Portable Network Graphic|*.png|GIF|*.gif");
    EXPECT_EQ(dialogs.Opened[0].InitialDir, WorkDir);
    EXPECT_EQ(view.Caption, Utf8(folder.Path() / "three.png"));
    ASSERT_EQ(commands.ImgPix.Width(), 3);
    ASSERT_EQ(commands.ImgPix.Height(), 1);
    EXPECT_EQ(commands.ImgPix.Pixel(1, 0), expand_rgb565(pack_rgb565(0, 0x27, 0)));

    Click_At(1, 0);
    EXPECT_EQ(commands.ImgTransparent.Pixel(10, 10), expand_rgb565(0x0120));
    commands.Run(&FormCommands::ButtSetTransparentClick);
    EXPECT_EQ(TranspColor, 0x0120);
    commands.Run(&FormCommands::ButtSaveargbClick);
    EXPECT_EQ(view.Pauses, std::vector<int>{500});
    // Red opaque, the key transparent (0x0120 as ARGB1555 is 0x0080), blue opaque.
    EXPECT_EQ(Read("three.map"), (Bytes{3, 0, 1, 0, 0x00, 0xFC, 0x80, 0x00, 0x1F, 0x80}));

    dialogs.Answers.push_back(folder.Path() / "three.map");
    commands.Run(&FormCommands::Reinit);
    commands.Run(&FormCommands::ButtLoadargbClick);
    EXPECT_EQ(dialogs.Opened.back().Filter, "Map File|*.map");
    EXPECT_EQ(view.Caption, Utf8(folder.Path() / "three.map"));
    // The map holds 5 bits of green: the key comes back as its map word says.
    EXPECT_EQ(commands.ImgPix.Pixel(0, 0), expand_rgb565(0xF800));
    EXPECT_EQ(commands.ImgPix.Pixel(1, 0), expand_rgb565(argb1555_to_rgb565(0x0080)));
    EXPECT_EQ(TranspColor, argb1555_to_rgb565(0x0080));
    EXPECT_TRUE(dialogs.Errors.empty());
}

TEST_F(CommandsTest, EachRefusalHasItsMessageAndChangesNothing)
{
    Write("three.png", ThreeColours);
    Write("three.map", {1, 0, 1, 0, 0, 0});
    Write("wide.png", Png_File(5001, 1, 8, 0, {}));
    Write("cut.png", Bytes(ThreeColours.begin(), ThreeColours.end() - 20));

    commands.Run(&FormCommands::ButtSaveargbClick);
    EXPECT_EQ(dialogs.Messages.back(), "Wrong filename");

    dialogs.Answers.push_back(std::nullopt);
    commands.Run(&FormCommands::ButtLoadClick);
    EXPECT_EQ(dialogs.Messages.back(), "Open file was cancelled");

    Load_Image(folder.Path() / "wide.png");
    EXPECT_EQ(dialogs.Messages.back(), "Wrong Image size");
    commands.Run(&FormCommands::ButtSaveargbClick);
    EXPECT_EQ(dialogs.Messages.back(), "No picture is loaded");

    Load_Image(folder.Path() / "cut.png");
    ASSERT_EQ(dialogs.Errors.size(), 1u);
    EXPECT_NE(dialogs.Errors[0].find(Utf8(folder.Path() / "cut.png")), std::string::npos)
        << dialogs.Errors[0];
    EXPECT_NE(dialogs.Errors[0].find("its data ends early"), std::string::npos)
        << dialogs.Errors[0];
    commands.Run(&FormCommands::ButtSaveargbClick);
    EXPECT_EQ(dialogs.Messages.back(), "No picture is loaded");
    EXPECT_EQ(Read("three.map"), (Bytes{1, 0, 1, 0, 0, 0}));

    dialogs.Answers.push_back(std::nullopt);
    commands.Run(&FormCommands::ButtSelectDirClick);
    EXPECT_EQ(dialogs.Messages.back(), "Select Directory was cancelled");
    dialogs.Answers.push_back(folder.Path() / "pictures");
    commands.Run(&FormCommands::ButtSelectDirClick);
    EXPECT_EQ(WorkDir, folder.Path() / "pictures");
    Load_Image(folder.Path() / "three.png");
    EXPECT_EQ(dialogs.Opened.back().InitialDir, folder.Path() / "pictures");
}

}  // namespace
