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
#include <map>
#include <optional>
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
        commands.Cell_Under_Pointer(x, y);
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
    EXPECT_EQ(dialogs.Messages.back(), "Wrong Image size: 5001 x 1, larger than 5000 x 5000");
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

// Transparent from picture: the pixels the file marks transparent become a
// key that no other pixel has, shown in the swatch and named in the status
// bar; a picture without transparency keeps black; off, the form's own way.
TEST_F(CommandsTest, TransparentFromPictureMakesTheKeyAndSaysSo)
{
    // White at alpha 0, opaque magenta (the usual key, so another is
    // chosen), opaque red.
    Write("sprite.png",
          Png_Encoded(3, 1, 6, 8, {255, 255, 255, 0, 255, 0, 255, 255, 255, 0, 0, 255}));
    Write("three.png", ThreeColours);

    Load_Image(folder.Path() / "sprite.png");
    EXPECT_EQ(TranspColor, 0x0000);
    EXPECT_EQ(commands.ImgPix.Pixel(0, 0), expand_rgb565(0xFFFF));

    commands.TransparentFromPicture = true;
    Load_Image(folder.Path() / "sprite.png");
    ASSERT_TRUE(dialogs.Errors.empty()) << dialogs.Errors[0];
    const std::uint16_t key = 0xF840;  // the first map colour after magenta's
    EXPECT_EQ(TranspColor, key);
    EXPECT_EQ(commands.ImgPix.Pixel(0, 0), expand_rgb565(key));
    EXPECT_EQ(commands.ImgPix.Pixel(1, 0), expand_rgb565(0xF81F));
    EXPECT_EQ(commands.ImgTransparent.Pixel(10, 10), expand_rgb565(key));
    EXPECT_EQ(view.Status,
              "3 x 1, 1 transparent, zoom 100 %    1 transparent from the picture, key 0xF840 "
              "(#F80800)");
    // Set Transparent keeps it: the swatch shows it.
    commands.Run(&FormCommands::ButtSetTransparentClick);
    EXPECT_EQ(TranspColor, key);
    commands.Run(&FormCommands::ButtSaveargbClick);
    EXPECT_EQ(Read("sprite.map"), (Bytes{3, 0, 1, 0, 0x20, 0x7C, 0x1F, 0xFC, 0x00, 0xFC}));

    Load_Image(folder.Path() / "three.png");
    EXPECT_EQ(TranspColor, 0x0000);
    EXPECT_EQ(view.Status,
              "3 x 1, 0 transparent, zoom 100 %    No transparency in the picture: key 0x0000 "
              "(#000000)");
}

// Transparent from picture with Fit: the status bar counts the transparent
// pixels of the fitted map, the ones Save ARGB writes, not the picture's.
TEST_F(CommandsTest, TransparentFromPictureCountsTheFittedMapsPixels)
{
    // 8 x 4: the left half white at alpha 0, the right half opaque red.
    Bytes pixels;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            pixels.insert(pixels.end(), x < 4
                                            ? std::initializer_list<std::uint8_t>{255, 255, 255, 0}
                                            : std::initializer_list<std::uint8_t>{255, 0, 0, 255});
    Write("half.png", Png_Encoded(8, 4, 6, 8, pixels));
    ASSERT_TRUE(commands.Set_Load_Choices(true, true, "4 x 2", false));
    Load_Image(folder.Path() / "half.png");
    ASSERT_TRUE(dialogs.Errors.empty()) << dialogs.Errors[0];
    ASSERT_EQ(ImgWidth, 4);
    EXPECT_EQ(commands.TransparentCells, 4u);
    EXPECT_EQ(view.Status, "4 x 2, 4 transparent, zoom 100 %    4 transparent from the picture, "
                           "key 0xF81F (#F800F8); fitted from 8 x 4");
}

// Fit and Dither around the form: applied as a picture loads, the display
// showing the fitted cells, and the status bar saying what was done.
TEST_F(CommandsTest, FitAndDitherOnLoadSayWhatTheyDid)
{
    Bytes rows;
    for (int y = 0; y < 4; ++y) {
        rows.push_back(0);
        for (int x = 0; x < 8; ++x)
            rows.insert(rows.end(), {std::uint8_t(30 * x), std::uint8_t(60 * y), 77});
    }
    Write("wide.png", Png_File(8, 4, 8, 2, rows));
    Write("three.png", ThreeColours);

    EXPECT_FALSE(commands.Set_Load_Choices(false, true, "4 x", false));
    EXPECT_FALSE(commands.FitOnLoad);
    EXPECT_TRUE(commands.Set_Load_Choices(false, false, "4 x 4", false));
    EXPECT_FALSE(commands.FitOnLoad);
    EXPECT_TRUE(commands.Set_Load_Choices(false, true, "4 x 4", false));
    ASSERT_TRUE(commands.FitOnLoad);
    Load_Image(folder.Path() / "wide.png");
    ASSERT_TRUE(dialogs.Errors.empty()) << dialogs.Errors[0];
    EXPECT_EQ(ImgWidth, 4);
    EXPECT_EQ(ImgHeight, 2);
    EXPECT_EQ(commands.ImgPix.Width(), 4);
    EXPECT_EQ(view.Status, "4 x 2, 0 transparent, zoom 100 %    fitted from 8 x 4");

    commands.DitherOnLoad = true;
    Load_Image(folder.Path() / "wide.png");
    EXPECT_EQ(view.Status, "4 x 2, 0 transparent, zoom 100 %    fitted from 8 x 4; dithered");
    // Fit on with a size that is not one: the picture keeps its size, and
    // the status bar says why.
    EXPECT_FALSE(commands.Set_Load_Choices(false, true, "4 x", false));
    Load_Image(folder.Path() / "wide.png");
    EXPECT_EQ(ImgWidth, 8);
    EXPECT_EQ(view.Status, "8 x 4, 0 transparent, zoom 100 %    not fitted: \"4 x\" is not a size "
                           "(width x height, 1 to 5000 each)");
    EXPECT_TRUE(commands.Set_Load_Choices(false, true, "4 x 4", true));
    // A picture that fits already keeps its size.
    Load_Image(folder.Path() / "three.png");
    EXPECT_EQ(view.Status, "3 x 1, 0 transparent, zoom 100 %    dithered");
    commands.DitherOnLoad = false;
    Load_Image(folder.Path() / "three.png");
    EXPECT_EQ(view.Status, "3 x 1, 0 transparent, zoom 100 %");
}

}  // namespace

namespace {

// A store as the platforms' are: text by name.
class MemoryChoiceStore : public ChoiceStore {
public:
    std::optional<std::string> Read(const std::string& name) const override
    {
        const auto found = Kept.find(name);
        return found == Kept.end() ? std::nullopt : std::optional<std::string>(found->second);
    }
    void Write(const std::string& name, const std::string& text) override { Kept[name] = text; }
    std::map<std::string, std::string> Kept;
};

}  // namespace

// Load Image's choices come back as the last run left them, whatever the
// store held (an older window's numbers, spoiled text), and are kept as
// they change, a size that is not one included.
TEST_F(CommandsTest, LoadChoicesAreKeptAsTheyChangeAndReadBack)
{
    const struct {
        std::map<std::string, std::string> stored;
        bool fromPicture, fit;
        std::string size;
        bool dither;
    } cases[] = {
        {{}, false, false, "480 x 272", false},
        {{{"TransparentFromPicture", "true"}, {"FitOnLoad", "true"}, {"FitSize", "64 x 32"}},
         true,
         true,
         "64 x 32",
         false},
        {{{"TransparentFromPicture", "1"}, {"DitherOnLoad", "0"}, {"FitOnLoad", "2"}},
         true,
         true,
         "480 x 272",
         false},
        {{{"TransparentFromPicture", "yes"}, {"DitherOnLoad", ""}, {"FitSize", "4 x"}},
         false,
         false,
         "4 x",
         false},
        {{{"DitherOnLoad", "true"}, {"FitOnLoad", "-1"}}, false, false, "480 x 272", true},
    };
    for (const auto& c : cases) {
        MemoryChoiceStore store;
        store.Kept = c.stored;
        FormCommands fresh{view, dialogs};
        const LoadChoices kept = fresh.Keep_Choices_In(store);
        EXPECT_EQ(kept.FromPicture, c.fromPicture);
        EXPECT_EQ(kept.Fit, c.fit);
        EXPECT_EQ(kept.FitSize, c.size);
        EXPECT_EQ(kept.Dither, c.dither);
        // Taken at once, as Load Image uses them.
        EXPECT_EQ(fresh.TransparentFromPicture, c.fromPicture);
        EXPECT_EQ(fresh.DitherOnLoad, c.dither);
        EXPECT_EQ(fresh.FitOnLoad.has_value(), c.fit && c.size != "4 x");
    }

    MemoryChoiceStore store;
    commands.Keep_Choices_In(store);
    EXPECT_FALSE(commands.Set_Load_Choices(true, true, "24 x", false));
    EXPECT_EQ(store.Kept, (std::map<std::string, std::string>{{"TransparentFromPicture", "true"},
                                                              {"FitOnLoad", "true"},
                                                              {"FitSize", "24 x"},
                                                              {"DitherOnLoad", "false"}}));
    FormCommands next{view, dialogs};
    const LoadChoices kept = next.Keep_Choices_In(store);
    EXPECT_TRUE(kept.FromPicture && kept.Fit && !kept.Dither);
    EXPECT_EQ(kept.FitSize, "24 x");
}
