#include "ColourCodecs.h"
#include "MapFile.h"
#include "Pictures.h"
#include "RefusedMaps.h"
#include "WindowFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

using Bytes = std::vector<std::uint8_t>;

class MapCommandsTest : public WindowTest {
protected:
    // A 2 x 1 picture: opaque red, then black (transparent by default).
    void Load_Red_Black()
    {
        Save_Picture(Red_Black(), Path("a.bmp"), "BMP");
        Load_Image(Path("a.bmp"));
        ASSERT_TRUE(dialogs.Errors.empty()) << Joined(dialogs.Errors);
    }
};

TEST_F(MapCommandsTest, SaveBeforeAnyPictureSaysWrongFilename)
{
    Save_Map();
    EXPECT_EQ(dialogs.Messages, Texts{"Wrong filename"});
    EXPECT_TRUE(pauses.empty());
    EXPECT_TRUE(MapFileName.empty());
    EXPECT_TRUE(folder.Names().empty());
}

TEST_F(MapCommandsTest, SaveWritesMapBesideThePictureWithBlackTransparent)
{
    Load_Red_Black();
    Save_Map();
    EXPECT_TRUE(dialogs.Errors.empty()) << Joined(dialogs.Errors);
    EXPECT_EQ(From_Path(MapFileName), Path("a.map"));
    EXPECT_EQ(Read_Bytes(folder / "a.map"),
              (Bytes{0x02, 0x00, 0x01, 0x00, 0x00, 0xFC, 0x00, 0x00}));
    EXPECT_EQ(pauses, std::vector<int>{500});
    EXPECT_EQ(displayDuringPause, 0x000000F8u);  // redrawn before the pause
    EXPECT_EQ(Caption(), Path("a.bmp"));
    EXPECT_TRUE(dialogs.Messages.empty());
}

TEST_F(MapCommandsTest, SaveTwiceReplacesTheFile)
{
    Load_Red_Black();
    Save_Map();
    TranspColor = 0xF800;
    Save_Map();
    EXPECT_EQ(Read_Bytes(folder / "a.map"),
              (Bytes{0x02, 0x00, 0x01, 0x00, 0x00, 0x7C, 0x00, 0x80}));
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"a.bmp", "a.map"}));
}

// A picture of more than a million pixels, each its own colour: the passes
// over bands of rows and blocks of them that such a picture takes put every
// cell in its place, through Load Image, Save ARGB and Load ARGB.
TEST_F(MapCommandsTest, LargePictureKeepsEveryPixelThroughLoadSaveAndLoadArgb)
{
    constexpr int Width = 1201, Height = 1003;  // odd sides: a last band and block cut short
    const QImage noise = Noise(Width, Height, 7);
    Save_Picture(noise.convertToFormat(QImage::Format_RGB888), Path("large.bmp"), "BMP");
    Load_Image(Path("large.bmp"));
    ASSERT_TRUE(dialogs.Errors.empty()) << Joined(dialogs.Errors);
    std::vector<std::uint16_t> cells(std::size_t(Width) * Height);
    int wrongCells = 0;
    for (int y = 0; y < Height; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(noise.constScanLine(y));
        for (int x = 0; x < Width; ++x) {
            const std::uint16_t cell =
                pack_rgb565(std::uint8_t(qRed(line[x])), std::uint8_t(qGreen(line[x])),
                            std::uint8_t(qBlue(line[x])));
            cells[std::size_t(y) * Width + x] = cell;
            wrongCells += PixArray[x][y] != cell;
        }
    }
    EXPECT_EQ(wrongCells, 0) << "Load Image";

    Save_Map();
    const Bytes map = Read_Bytes(folder / "large.map");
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
    const QByteArray png = Encoded(Filled(30, 20, qRgb(255, 255, 255)), "PNG");
    Save_Picture(Filled(5001, 1, qRgb(255, 255, 255)), Path("wide.png"), "PNG");
    Write_File(Path("cut.png"), png.left(png.size() / 2));
    const Bytes good = {0x01, 0x00, 0x01, 0x00, 0x1F, 0x80};
    for (const char* name : {"wide", "cut"}) {
        SCOPED_TRACE(name);
        const std::string map = std::string(name) + ".map";
        Write_Bytes(folder / map, good);
        Load_Red_Black();
        dialogs.Messages.clear();
        pauses.clear();
        Load_Image(Path(std::string(name) + ".png"));
        dialogs.Errors.clear();
        dialogs.Messages.clear();
        Save_Map();
        EXPECT_EQ(dialogs.Messages, Texts{"No picture is loaded"});
        EXPECT_TRUE(dialogs.Errors.empty());
        EXPECT_TRUE(pauses.empty());
        EXPECT_EQ(Read_Bytes(folder / map), good);
    }
    // A picture that loads makes saving possible again.
    Load_Red_Black();
    dialogs.Messages.clear();
    Save_Map();
    EXPECT_TRUE(dialogs.Messages.empty());
    EXPECT_EQ(Read_Bytes(folder / "a.map"),
              (Bytes{0x02, 0x00, 0x01, 0x00, 0x00, 0xFC, 0x00, 0x00}));
}

TEST_F(MapCommandsTest, LoadShowsTheSavedPictureWithGreensLowestBitClear)
{
    // Green 0x24 has the lowest of its six bits set; it comes back 4 lower.
    Save_Picture(From_Rows({{qRgb(0, 0x24, 0), qRgb(0x80, 0x84, 0x88)},
                            {qRgb(255, 255, 255), qRgb(0, 0, 0)}}),
                 Path("b.png"), "PNG");
    Load_Image(Path("b.png"));
    Save_Map();
    form->ImgTransparent->Fill(0x00FF00);
    Clear_Working_Image();
    form->ImgPix->Fill(0xFFFFFF);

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
    EXPECT_EQ(Caption(), Path("b.map"));
    EXPECT_EQ(From_Path(MapFileName), Path("b.map"));
    EXPECT_EQ(From_Path(ImageFileName), Path("b.png"));
    EXPECT_EQ(Swatch(), 0x00FF00u);  // no reinitialisation
}

TEST_F(MapCommandsTest, LoadResizesTheDisplayAndKeepsCellsOutsideTheMap)
{
    Save_Picture(Filled(20, 10, qRgb(255, 0, 0)), Path("big.png"), "PNG");
    Load_Image(Path("big.png"));
    Write_Bytes(folder / "small.map", {0x01, 0x00, 0x02, 0x00, 0x1F, 0x80, 0xFF, 0x7F});
    Load_Map(Path("small.map"));
    EXPECT_EQ(form->ImgPix->size(), QSize(1, 2));
    EXPECT_EQ(form->ImgPix->Bitmap().size(), QSize(1, 2));
    EXPECT_EQ(ImgWidth, 1);
    EXPECT_EQ(ImgHeight, 2);
    EXPECT_EQ(PixArray[0][1], 0xFFDF);
    EXPECT_EQ(PixArray[5][5], 0xF800);
    EXPECT_EQ(TranspColor, 0xFFDF);

    // Saving now writes beside the picture, with the key the map supplied.
    Save_Map();
    EXPECT_EQ(Read_Bytes(folder / "big.map"),
              (Bytes{0x01, 0x00, 0x02, 0x00, 0x1F, 0x80, 0xFF, 0x7F}));
}

TEST_F(MapCommandsTest, EmptyMapGivesAnEmptyDisplayAndSavesAsHeaderOnly)
{
    Load_Red_Black();
    Write_Bytes(folder / "empty.map", {0x00, 0x00, 0x07, 0x00});
    Load_Map(Path("empty.map"));
    EXPECT_TRUE(dialogs.Errors.empty()) << Joined(dialogs.Errors);
    EXPECT_EQ(form->ImgPix->size(), QSize(0, 7));
    EXPECT_EQ(ImgWidth, 0);
    EXPECT_EQ(ImgHeight, 7);
    Save_Map();
    EXPECT_TRUE(dialogs.Errors.empty()) << Joined(dialogs.Errors);
    EXPECT_EQ(Read_Bytes(folder / "a.map"), (Bytes{0x00, 0x00, 0x07, 0x00}));
}

TEST_F(MapCommandsTest, CancelledLoadChangesNothing)
{
    Load_Red_Black();
    dialogs.Answers.push_back(std::nullopt);
    form->ButtLoadargb->click();
    EXPECT_EQ(dialogs.Messages, Texts{"Open file was cancelled"});
    EXPECT_TRUE(MapFileName.empty());
    EXPECT_EQ(Caption(), Path("a.bmp"));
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
        Write_Bytes(folder / name, c.bytes);
        dialogs.Errors.clear();
        Load_Map(Path(name));
        EXPECT_EQ(dialogs.Errors.size(), 1u);
        if (dialogs.Errors.size() != 1)
            continue;
        EXPECT_TRUE(Contains(dialogs.Errors[0], Path(name))) << dialogs.Errors[0];
        EXPECT_TRUE(Contains(dialogs.Errors[0], c.reason)) << dialogs.Errors[0];
        EXPECT_EQ(PixArray[0][0], 0xF800);
        EXPECT_EQ(PixArray[1][0], 0x0000);
        EXPECT_EQ(TranspColor, 0xF800);
        EXPECT_EQ(form->ImgPix->size(), QSize(2, 1));
        EXPECT_EQ(Shown(0, 0), 0x000000F8u);
        EXPECT_EQ(Caption(), Path("a.bmp"));
    }
}

TEST_F(MapCommandsTest, FailedSaveKeepsWhatIsThereAndNamesTheFile)
{
    Load_Red_Black();
    ASSERT_TRUE(QDir().mkdir(Path("a.map")));  // the map's name is taken by a folder
    Save_Map();
    ASSERT_EQ(dialogs.Errors.size(), 1u);
    EXPECT_TRUE(Contains(dialogs.Errors[0], Path("a.map"))) << dialogs.Errors[0];
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"a.bmp", "a.map"}));
    EXPECT_TRUE(QFileInfo(Path("a.map")).isDir());
}

}  // namespace
