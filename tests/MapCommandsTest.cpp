// Save ARGB and Load ARGB through the window's commands: where the map goes,
// what it holds, what a loaded map shows, and that a refused or failed one
// changes nothing.

#include "ColourCodecs.h"
#include "CommandsFixture.h"
#include "MapFile.h"
#include "RefusedMaps.h"

#include <filesystem>

namespace {

namespace fs = std::filesystem;

std::uint16_t Map_Word(const std::uint8_t* bytes)
{
    return std::uint16_t(bytes[0] | bytes[1] << 8);
}

class MapCommandsTest : public CommandsWindowTest {
protected:
    // A 2 x 1 picture: opaque red, then black (transparent by default).
    void Load_Red_Black()
    {
        Write_Bytes(Path("a.bmp"), Bmp_Encoded(2, 1, {255, 0, 0, 0, 0, 0}));
        Load_Image(Path("a.bmp"));
        ASSERT_TRUE(dialogs.Errors.empty()) << Joined(dialogs.Errors);
    }
    std::vector<std::string> Names() const { return folder.Names(); }
};

TEST_F(MapCommandsTest, SaveBeforeAnyPictureSaysWrongFilename)
{
    Save_Map();
    EXPECT_EQ(dialogs.Messages, Texts{"Wrong filename"});
    EXPECT_TRUE(Pauses().empty());
    EXPECT_TRUE(MapFileName.empty());
    EXPECT_TRUE(Names().empty());
}

TEST_F(MapCommandsTest, SaveWritesMapBesideThePictureWithBlackTransparent)
{
    Load_Red_Black();
    Save_Map();
    EXPECT_TRUE(dialogs.Errors.empty()) << Joined(dialogs.Errors);
    EXPECT_EQ(MapFileName, Path("a.map"));
    EXPECT_EQ(Read_Bytes(Path("a.map")), (Bytes{0x02, 0x00, 0x01, 0x00, 0x00, 0xFC, 0x00, 0x00}));
    EXPECT_EQ(Pauses(), std::vector<int>{500});
    EXPECT_EQ(displayDuringPause, 0x000000F8u);  // redrawn before the pause
    EXPECT_EQ(Caption(), Shown_Path(Path("a.bmp")));
    EXPECT_TRUE(dialogs.Messages.empty());
}

TEST_F(MapCommandsTest, SaveTwiceReplacesTheFile)
{
    Load_Red_Black();
    Save_Map();
    TranspColor = 0xF800;
    Save_Map();
    EXPECT_EQ(Read_Bytes(Path("a.map")), (Bytes{0x02, 0x00, 0x01, 0x00, 0x00, 0x7C, 0x00, 0x80}));
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.bmp", "a.map"}));
}

// A picture of more than a million pixels, each its own colour: the passes
// over bands of rows and blocks of them that such a picture takes put every
// cell in its place, through Load Image, Save ARGB and Load ARGB.
TEST_F(MapCommandsTest, LargePictureKeepsEveryPixelThroughLoadSaveAndLoadArgb)
{
    constexpr int Width = 1201, Height = 1003;  // odd sides: a last band and block cut short
    const Bytes noise = Noise_Rgb(Width, Height, 7);
    Write_Bytes(Path("large.bmp"), Bmp_Encoded(Width, Height, noise));
    Load_Image(Path("large.bmp"));
    ASSERT_TRUE(dialogs.Errors.empty()) << Joined(dialogs.Errors);
    std::vector<std::uint16_t> cells(std::size_t(Width) * Height);
    int wrongCells = 0;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            const std::uint8_t* rgb = &noise[(std::size_t(y) * Width + x) * 3];
            const std::uint16_t cell = pack_rgb565(rgb[0], rgb[1], rgb[2]);
            cells[std::size_t(y) * Width + x] = cell;
            wrongCells += PixArray[x][y] != cell;
        }
    EXPECT_EQ(wrongCells, 0) << "Load Image";

    Save_Map();
    const Bytes map = Read_Bytes(Path("large.map"));
    ASSERT_EQ(map.size(), 4u + 2u * Width * Height);
    int wrongWords = 0;
    for (std::size_t i = 0; i < cells.size(); ++i)
        wrongWords += Map_Word(map.data() + 4 + 2 * i) != rgb565_to_argb1555(cells[i], 0);
    EXPECT_EQ(wrongWords, 0) << "Save ARGB";

    Clear_Working_Image();
    Load_Map(Path("large.map"));
    int wrongLoaded = 0;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            const std::uint16_t cell =
                argb1555_to_rgb565(rgb565_to_argb1555(cells[std::size_t(y) * Width + x], 0));
            wrongLoaded += PixArray[x][y] != cell || Shown(x, y) != expand_rgb565(cell);
        }
    EXPECT_EQ(wrongLoaded, 0) << "Load ARGB";
}

// A refused picture leaves a black display; saving it would replace the
// user's good map of that name with nothing they chose.
TEST_F(MapCommandsTest, SaveAfterRefusedPictureWritesNothing)
{
    const Bytes png = Png_Encoded(30, 20, 0, 8, Bytes(30 * 20, 255));
    Write_Bytes(Path("wide.png"), Png_Encoded(5001, 1, 0, 8, Bytes(5001, 255)));
    Write_Bytes(Path("cut.png"), Bytes(png.begin(), png.begin() + std::ptrdiff_t(png.size() / 2)));
    const Bytes good = {0x01, 0x00, 0x01, 0x00, 0x1F, 0x80};
    for (const char* name : {"wide", "cut"}) {
        SCOPED_TRACE(name);
        const std::string map = std::string(name) + ".map";
        Write_Bytes(Path(map), good);
        Load_Red_Black();
        dialogs.Messages.clear();
        view.Pauses.clear();
        Load_Image(Path(std::string(name) + ".png"));
        dialogs.Errors.clear();
        dialogs.Messages.clear();
        Save_Map();
        EXPECT_EQ(dialogs.Messages, Texts{"No picture is loaded"});
        EXPECT_TRUE(dialogs.Errors.empty());
        EXPECT_TRUE(Pauses().empty());
        EXPECT_EQ(Read_Bytes(Path(map)), good);
    }
    // A picture that loads makes saving possible again.
    Load_Red_Black();
    dialogs.Messages.clear();
    Save_Map();
    EXPECT_TRUE(dialogs.Messages.empty());
    EXPECT_EQ(Read_Bytes(Path("a.map")), (Bytes{0x02, 0x00, 0x01, 0x00, 0x00, 0xFC, 0x00, 0x00}));
}

TEST_F(MapCommandsTest, LoadShowsTheSavedPictureWithGreensLowestBitClear)
{
    // Green 0x24 has the lowest of its six bits set; it comes back 4 lower.
    Write_Bytes(Path("b.png"), Png_Of_Rows({{0x002400, 0x808488}, {0xFFFFFF, 0x000000}}));
    Load_Image(Path("b.png"));
    Save_Map();
    commands.ImgTransparent.Fill(0x00FF00);
    Clear_Working_Image();
    commands.ImgPix.Fill(0xFFFFFF);

    Load_Map(Path("b.map"));
    EXPECT_TRUE(dialogs.Errors.empty()) << Joined(dialogs.Errors);
    const TOpenDialog& shown = dialogs.Opened.back();
    EXPECT_EQ(shown.Filter, std::string("Map File|*.map"));
    EXPECT_EQ(shown.FilterIndex, 1);
    EXPECT_EQ(shown.InitialDir, WorkDir);
    EXPECT_EQ(Shown(0, 0), 0x00002000u);
    EXPECT_EQ(Shown(1, 0), 0x00888080u);
    EXPECT_EQ(Shown(0, 1), 0x00F8F8F8u);
    EXPECT_EQ(Shown(1, 1), 0x00000000u);
    EXPECT_EQ(PixArray[1][1], 0x0000);
    EXPECT_EQ(TranspColor, 0x0000);  // the black pixel was transparent
    EXPECT_EQ(Caption(), Shown_Path(Path("b.map")));
    EXPECT_EQ(MapFileName, Path("b.map"));
    EXPECT_EQ(ImageFileName, Path("b.png"));
    EXPECT_EQ(Swatch(), 0x00FF00u);  // no reinitialisation
}

TEST_F(MapCommandsTest, LoadResizesTheDisplayAndKeepsCellsOutsideTheMap)
{
    Write_Bytes(Path("big.png"), Png_Encoded(20, 10, 2, 8, [] {
                    Bytes red;
                    for (int i = 0; i < 200; ++i)
                        red.insert(red.end(), {255, 0, 0});
                    return red;
                }()));
    Load_Image(Path("big.png"));
    Write_Bytes(Path("small.map"), {0x01, 0x00, 0x02, 0x00, 0x1F, 0x80, 0xFF, 0x7F});
    Load_Map(Path("small.map"));
    EXPECT_EQ(commands.ImgPix.Width(), 1);
    EXPECT_EQ(commands.ImgPix.Height(), 2);
    EXPECT_EQ(ImgWidth, 1);
    EXPECT_EQ(ImgHeight, 2);
    EXPECT_EQ(PixArray[0][1], 0xFFDF);
    EXPECT_EQ(PixArray[5][5], 0xF800);
    EXPECT_EQ(TranspColor, 0xFFDF);

    // Saving now writes beside the picture, with the key the map supplied.
    Save_Map();
    EXPECT_EQ(Read_Bytes(Path("big.map")), (Bytes{0x01, 0x00, 0x02, 0x00, 0x1F, 0x80, 0xFF, 0x7F}));
}

TEST_F(MapCommandsTest, EmptyMapGivesAnEmptyDisplayAndSavesAsHeaderOnly)
{
    Load_Red_Black();
    Write_Bytes(Path("empty.map"), {0x00, 0x00, 0x07, 0x00});
    Load_Map(Path("empty.map"));
    EXPECT_TRUE(dialogs.Errors.empty()) << Joined(dialogs.Errors);
    EXPECT_EQ(commands.ImgPix.Width(), 0);
    EXPECT_EQ(commands.ImgPix.Height(), 7);
    EXPECT_EQ(ImgWidth, 0);
    EXPECT_EQ(ImgHeight, 7);
    Save_Map();
    EXPECT_TRUE(dialogs.Errors.empty()) << Joined(dialogs.Errors);
    EXPECT_EQ(Read_Bytes(Path("a.map")), (Bytes{0x00, 0x00, 0x07, 0x00}));
}

TEST_F(MapCommandsTest, CancelledLoadChangesNothing)
{
    Load_Red_Black();
    dialogs.Answers.push_back(std::nullopt);
    commands.Run(&FormCommands::ButtLoadargbClick);
    EXPECT_EQ(dialogs.Messages, Texts{"Open file was cancelled"});
    EXPECT_TRUE(MapFileName.empty());
    EXPECT_EQ(Caption(), Shown_Path(Path("a.bmp")));
    EXPECT_EQ(PixArray[0][0], 0xF800);
}

// A bad map is refused with the reason and leaves the working image, the key,
// the display and the caption as they were.
TEST_F(MapCommandsTest, RefusedMapsChangeNothing)
{
    Load_Red_Black();
    TranspColor = 0xF800;
    for (const RefusedMap& c : Refused_Maps()) {
        SCOPED_TRACE(c.name);
        const std::string name = std::string(c.name) + ".map";
        Write_Bytes(Path(name), c.bytes);
        dialogs.Errors.clear();
        Load_Map(Path(name));
        EXPECT_EQ(dialogs.Errors.size(), 1u);
        if (dialogs.Errors.size() != 1)
            continue;
        EXPECT_NE(dialogs.Errors[0].find(Shown_Path(Path(name))), std::string::npos)
            << dialogs.Errors[0];
        EXPECT_NE(dialogs.Errors[0].find(c.reason), std::string::npos) << dialogs.Errors[0];
        EXPECT_EQ(PixArray[0][0], 0xF800);
        EXPECT_EQ(PixArray[1][0], 0x0000);
        EXPECT_EQ(TranspColor, 0xF800);
        EXPECT_EQ(commands.ImgPix.Width(), 2);
        EXPECT_EQ(commands.ImgPix.Height(), 1);
        EXPECT_EQ(Shown(0, 0), 0x000000F8u);
        EXPECT_EQ(Caption(), Shown_Path(Path("a.bmp")));
    }
}

TEST_F(MapCommandsTest, FailedSaveKeepsWhatIsThereAndNamesTheFile)
{
    Load_Red_Black();
    ASSERT_TRUE(fs::create_directory(Path("a.map")));  // the map's name is taken by a folder
    Save_Map();
    ASSERT_EQ(dialogs.Errors.size(), 1u);
    EXPECT_NE(dialogs.Errors[0].find(Shown_Path(Path("a.map"))), std::string::npos)
        << dialogs.Errors[0];
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.bmp", "a.map"}));
    EXPECT_TRUE(fs::is_directory(Path("a.map")));
}

}  // namespace
