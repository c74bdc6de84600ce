// Load Image through the window's commands: the dialog, every kind of picture
// arriving as its stored colours, the largest and the oversized, and files
// that cannot be decoded.

#include "ColourCodecs.h"
#include "CommandsFixture.h"

#include <filesystem>
#include <functional>

namespace {

namespace fs = std::filesystem;

using ImageLoadingTest = CommandsWindowTest;

// A white cell expanded with its low bits zero: the 5-bit fields give 31 << 3 = 248 and the 6-bit
// green 63 << 2 = 252. Red and blue are equal here, so this value cannot show a swap of the two.
constexpr std::uint32_t ShownWhite = 0x00F8FCF8;  // red 248, green 252, blue 248

// RGB samples of one colour (0xRRGGBB), count pixels.
Bytes Filled_Rgb(std::size_t count, std::uint32_t colour)
{
    Bytes rgb;
    // The largest case asks for 25,000,000 pixels, 75 MB of samples; reserving first keeps the
    // vector from copying itself as it grows.
    rgb.reserve(count * 3);
    for (std::size_t i = 0; i < count; ++i)
        rgb.insert(rgb.end(),
                   {std::uint8_t(colour >> 16), std::uint8_t(colour >> 8), std::uint8_t(colour)});
    return rgb;
}

// Whether every pixel of the display is black.
bool Display_All_Black(const PixelBuffer& display)
{
    // A display of no pixels would pass as black too, so the tests that call this also check the
    // display's size.
    for (int y = 0; y < display.Height(); ++y)
        for (int x = 0; x < display.Width(); ++x)
            if (display.Pixel(x, y) != 0)
                return false;
    return true;
}

TEST_F(ImageLoadingTest, OpenDialogOffersThePictureKindsStartingInWorkDir)
{
    // No file of this name is written: the test looks only at what the dialog was given, and the
    // load that follows may fail.
    Load_Image(Path("none.png"));
    ASSERT_EQ(dialogs.Opened.size(), 1u);
    const TOpenDialog& shown = dialogs.Opened[0];
    EXPECT_EQ(shown.InitialDir, WorkDir);
    EXPECT_EQ(shown.Filter,
              std::string("Bitmap|*.bmp|Jpeg|*.jpg|Portable Network Graphic|*.png|GIF|*.gif"));
    // TOpenDialog counts its filters from 1, so this is the Bitmap entry.
    EXPECT_EQ(shown.FilterIndex, 1);
}

TEST_F(ImageLoadingTest, WhitePixelBecomesFullCellAndShowsLowBitsZero)
{
    Write_Bytes(Path("white.png"), Png_Of_Rows({{0xFFFFFF}}));
    Load_Image(Path("white.png"));
    EXPECT_TRUE(dialogs.Errors.empty());
    // 255 >> 3 = 31 and 255 >> 2 = 63 fill all 16 bits of the cell. The display is made from the
    // cell, so it shows 248, 252, 248 and not the file's 255s.
    EXPECT_EQ(PixArray[0][0], 0xFFFF);
    EXPECT_EQ(Shown(0, 0), ShownWhite);
    EXPECT_EQ(commands.ImgPix.Width(), 1);
    EXPECT_EQ(ImgWidth, 1);
    EXPECT_EQ(ImgHeight, 1);
    EXPECT_EQ(ImageFileName, Path("white.png"));
    EXPECT_EQ(Caption(), Shown_Path(Path("white.png")));
}

TEST_F(ImageLoadingTest, CancelChangesNothing)
{
    // After the sides, Png_Encoded takes PNG's colour type (0 grey, 2 RGB, 3 palette, 6 RGB with
    // alpha) and the bits of a sample.
    Write_Bytes(Path("red.png"), Png_Encoded(2, 2, 2, 8, Filled_Rgb(4, 0xFF0000)));
    Load_Image(Path("red.png"));
    // An empty answer stands for a cancelled dialog. The command is run directly because
    // Load_Image needs a path to answer with.
    dialogs.Answers.push_back(std::nullopt);
    commands.Run(&FormCommands::ButtLoadClick);
    EXPECT_EQ(dialogs.Messages, Texts{"Open file was cancelled"});
    // A cancel must leave the earlier picture whole, so nothing may be cleared or renamed until
    // the dialog has returned a file.
    EXPECT_EQ(ImageFileName, Path("red.png"));
    EXPECT_EQ(Caption(), Shown_Path(Path("red.png")));
    EXPECT_EQ(PixArray[1][1], 0xF800);
    // Display pixels hold red in their lowest byte, the reverse of the 0xRRGGBB that Filled_Rgb
    // takes: cell 0xF800 shows as 0x0000F8.
    EXPECT_EQ(Shown(1, 1), 0x000000F8u);
}

// One picture per kind and per pixel format that the decoders hand over; each
// must arrive as its stored red, green and blue, reduced by truncation.
struct PictureCase {
    const char* name;
    const char* file;
    Bytes bytes;
    // Indexed [y][x], as the rows are written, whereas PixArray is indexed [x][y].
    std::vector<std::vector<std::uint16_t>> cells;  // rows of expected cells
};

std::vector<PictureCase> Picture_Cases()
{
    // Red, green, blue; (7, 3, 7), (8, 4, 8), white.
    const Bytes rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 7, 3, 7, 8, 4, 8, 255, 255, 255};
    Bytes deep;  // the same, 16 bits a sample
    // Doubling a byte multiplies it by 257 (0x07 becomes 0x0707), which scales back to exactly the
    // same byte. These samples therefore give the same cells whether a reader rounds or cuts; the
    // rounding case below tells the two apart.
    for (const std::uint8_t sample : rgb)
        deep.insert(deep.end(), {sample, sample});
    const Bytes palette = {255, 0, 0, 0, 255, 0, 0, 0, 255, 7, 3, 7, 8, 4, 8, 255, 255, 255};
    // Truncation drops 3, 2 and 3 low bits. (7, 3, 7) falls to 0, 0, 0 and gives 0x0000; (8, 4, 8)
    // is the least colour that sets every field to 1: 0x0800 + 0x0020 + 0x0001 = 0x0821.
    const std::vector<std::vector<std::uint16_t>> cells = {{0xF800, 0x07E0, 0x001F},
                                                           {0x0000, 0x0821, 0xFFFF}};
    // Grey goes through the same truncation: 0x80 gives 16, 32, 16, which is 0x8410, while 0x07
    // keeps only a green of 1, 0x0020. In the rounding case 0x03FF becomes 4, so its green
    // survives as 1.
    return {
        {"24-bit BMP", "rgb.bmp", Bmp_Encoded(3, 2, rgb), cells},
        {"RGB PNG", "rgb.png", Png_Encoded(3, 2, 2, 8, rgb), cells},
        {"palette PNG", "palette.png", Png_Encoded(3, 2, 3, 8, {0, 1, 2, 3, 4, 5}, palette), cells},
        {"16-bit PNG", "deep.png", Png_Encoded(3, 2, 2, 16, deep), cells},
        // Each 16-bit sample rounded to 8 bits, not cut: 0x07FF is 8, not 7
        // (cut, the pixel would be black, which the default key makes
        // transparent).
        {"16-bit PNG rounds its samples",
         "rounded.png",
         Png_Encoded(1, 1, 2, 16, {0x07, 0xFF, 0x03, 0xFF, 0x07, 0xFF}),
         {{0x0821}}},
        {"PNG with alpha keeps the colour of see-through pixels",
         "alpha.png",
         Png_Encoded(2, 1, 6, 8, {255, 255, 255, 0, 255, 0, 0, 128}),
         {{0xFFFF, 0xF800}}},
        {"grayscale PNG", "gray.png", Png_Encoded(2, 1, 0, 8, {0x80, 0x07}), {{0x8410, 0x0020}}},
        {"GIF with a transparent white entry",
         "palette.gif",
         Gif_Of_Indices(3, 2, {255, 0, 0, 0, 255, 0, 255, 255, 255, 8, 4, 8}, {0, 1, 2, 3, 2, 0}),
         {{0xF800, 0x07E0, 0xFFFF}, {0x0821, 0xFFFF, 0xF800}}},
    };
}

TEST_F(ImageLoadingTest, EveryKindArrivesAsItsStoredColours)
{
    for (const PictureCase& c : Picture_Cases()) {
        SCOPED_TRACE(c.name);
        Write_Bytes(Path(c.file), c.bytes);
        dialogs.Errors.clear();
        Load_Image(Path(c.file));
        EXPECT_TRUE(dialogs.Errors.empty()) << Joined(dialogs.Errors);
        const int height = int(c.cells.size()), width = int(c.cells[0].size());
        EXPECT_EQ(ImgWidth, width);
        EXPECT_EQ(ImgHeight, height);
        // With the wrong size the cells below would belong to no pixel of this picture. Going on
        // to the next case, where an ASSERT would end the test, still lets the other kinds be
        // tried.
        if (ImgWidth != width || ImgHeight != height)
            continue;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                EXPECT_EQ(PixArray[x][y], c.cells[y][x]) << x << "," << y;
                // The display is held to the expanded cell, not to the file's 8-bit colour, so it
                // must show what the map stores.
                EXPECT_EQ(Shown(x, y), expand_rgb565(c.cells[y][x])) << x << "," << y;
            }
    }
}

// A GIF's transparent entry keeps its stored colour.
TEST_F(ImageLoadingTest, GifTransparentEntryKeepsItsStoredColour)
{
    // The last argument makes entry 0, the white one, transparent. A reader that honoured it could
    // hand over black or a background colour for the first pixel.
    Write_Bytes(Path("see-through.gif"),
                Gif_Of_Indices(2, 1, {255, 255, 255, 0, 0, 255}, {0, 1}, std::uint8_t(0)));
    Load_Image(Path("see-through.gif"));
    ASSERT_TRUE(dialogs.Errors.empty()) << Joined(dialogs.Errors);
    EXPECT_EQ(PixArray[0][0], 0xFFFF);
    EXPECT_EQ(PixArray[1][0], 0x001F);
    EXPECT_EQ(Shown(0, 0), ShownWhite);
}

TEST_F(ImageLoadingTest, JpegCellsAreTheDecodedColoursTruncated)
{
    // Red and green rise without wrapping (36 x 7 = 252, 22 x 11 = 242), while blue wraps at 256.
    // Neither side is a multiple of 8, so the blocks at the right and bottom edges are only partly
    // used.
    Bytes rgb;
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x)
            rgb.insert(rgb.end(),
                       {std::uint8_t(x * 7), std::uint8_t(y * 11), std::uint8_t((x * y) & 0xFF)});
    const Bytes jpeg = Jpeg_Encoded(37, 23, 90, rgb);
    Write_Bytes(Path("photo.jpg"), jpeg);
    Load_Image(Path("photo.jpg"));
    // JPEG is lossy, so the samples that went in cannot be the expected values; the same file,
    // decoded separately, gives them.
    const Bytes decoded = Jpeg_Decoded(jpeg);  // libjpeg's own
    ASSERT_EQ(ImgWidth, 37);
    ASSERT_EQ(ImgHeight, 23);
    ASSERT_EQ(decoded.size(), rgb.size());
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x) {
            // Decoded samples lie row by row, 3 bytes a pixel: x = 2, y = 1 starts at (37 + 2) x 3
            // = 117.
            const std::uint8_t* c = &decoded[(std::size_t(y) * 37 + x) * 3];
            ASSERT_EQ(PixArray[x][y], pack_rgb565(c[0], c[1], c[2])) << x << "," << y;
        }
}

// The map holds the pixels as stored: a JPEG's orientation tag is not applied.
TEST_F(ImageLoadingTest, JpegOrientationTagIsNotApplied)
{
    Bytes rgb;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            rgb.insert(rgb.end(),
                       {std::uint8_t(x < 16 ? 255 : 0), 0, std::uint8_t(x < 16 ? 0 : 255)});
    Bytes jpeg = Jpeg_Encoded(32, 16, 95, rgb);
    // An EXIF segment right after the start marker: orientation 6, turn 90 degrees.
    const Bytes exif = {0xFF, 0xE1, 0x00, 0x22, 'E',  'x',  'i',  'f',  0x00, 0x00, 'M',  'M',
                        0x00, 0x2A, 0x00, 0x00, 0x00, 0x08, 0x00, 0x01, 0x01, 0x12, 0x00, 0x03,
                        0x00, 0x00, 0x00, 0x01, 0x00, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    // The first 2 bytes are the start marker. The segment's length, 0x22 = 34, counts itself and
    // what follows but not its own marker, so it must change with the array's 36 bytes.
    jpeg.insert(jpeg.begin() + 2, exif.begin(), exif.end());
    Write_Bytes(Path("turned.jpg"), jpeg);

    Load_Image(Path("turned.jpg"));
    // The sides differ so that a turn by 90 degrees would show at once, as 16 x 32.
    EXPECT_EQ(ImgWidth, 32);
    EXPECT_EQ(ImgHeight, 16);
    // Only the field of the half's own colour is compared, well away from the border between the
    // halves, because lossy coding may leave a little of the other colours.
    EXPECT_EQ(PixArray[4][8] & 0xF800, 0xF800);  // red on the left, as stored
    EXPECT_EQ(PixArray[28][8] & 0x001F, 0x001F);
}

// Every accepted size decodes, even in the widest format a decoder hands over.
TEST_F(ImageLoadingTest, LargestPictureIsAccepted)
{
    const struct {
        const char* name;
        // A function, not the bytes, so that each file is built when its turn comes and released
        // once written; the PNG's samples alone take 5000 x 5000 x 8 = 200 MB.
        std::function<Bytes()> make;
    } cases[] = {
        {"largest.bmp", [] { return Bmp_Encoded(5000, 5000, Filled_Rgb(25'000'000, 0xFFFFFF)); }},
        {"largest-16-bit.png",
         [] { return Png_Encoded(5000, 5000, 6, 16, Bytes(std::size_t(5000) * 5000 * 8, 0xFF)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write_Bytes(Path(c.name), c.make());
        Load_Image(Path(c.name));
        // A refused size is reported in Messages and a failed decode in Errors, so both must be
        // empty.
        EXPECT_TRUE(dialogs.Messages.empty());
        EXPECT_TRUE(dialogs.Errors.empty()) << Joined(dialogs.Errors);
        EXPECT_EQ(ImgWidth, 5000);
        EXPECT_EQ(ImgHeight, 5000);
        EXPECT_EQ(PixArray[4999][4999], 0xFFFF);
        // Column 5000 lies just past the widest picture that is accepted; loading must leave it 0.
        EXPECT_EQ(PixArray[5000][4999], 0x0000);
        EXPECT_EQ(Shown(4999, 4999), ShownWhite);
        fs::remove(Path(c.name));
    }
}

// An oversized picture is refused: the working image stays cleared and the
// display keeps its earlier size, all black.
TEST_F(ImageLoadingTest, OversizedPicturesAreRefusedWithTheirMessage)
{
    // Each of the first two pictures breaks the limit by one pixel on one side only. The third is
    // made from its sides alone, with no samples given, and must still get the size message and no
    // decoding error.
    Write_Bytes(Path("wide.png"), Png_Encoded(5001, 10, 0, 8, Bytes(50010, 255)));
    Write_Bytes(Path("high.png"), Png_Encoded(10, 5001, 0, 8, Bytes(50010, 255)));
    Write_Bytes(Path("huge.png"), Png_Header_Only(20000, 20000));
    Write_Bytes(Path("earlier.png"), Png_Encoded(30, 20, 2, 8, Filled_Rgb(600, 0xFF0000)));
    const std::pair<const char*, const char*> sizes[] = {
        {"wide.png", "5001 x 10"}, {"high.png", "10 x 5001"}, {"huge.png", "20000 x 20000"}};
    for (const auto& [name, size] : sizes) {
        SCOPED_TRACE(name);
        Load_Image(Path("earlier.png"));
        // The display, the key colour and the cells all start as something other than black or 0,
        // so the checks after the refusal prove that they were cleared.
        commands.ImgTransparent.Fill(0xFFFFFF);
        TranspColor = 0x1234;
        dialogs.Messages.clear();

        Load_Image(Path(name));
        EXPECT_EQ(dialogs.Messages,
                  Texts{"Wrong Image size: " + std::string(size) + ", larger than 5000 x 5000"});
        EXPECT_TRUE(dialogs.Errors.empty());
        // The name and the caption move on to the refused file even though the display keeps the
        // earlier picture's size.
        EXPECT_EQ(ImageFileName, Path(name));
        EXPECT_EQ(Caption(), Shown_Path(Path(name)));
        EXPECT_EQ(TranspColor, 0);
        EXPECT_EQ(Swatch(), 0u);
        EXPECT_EQ(commands.ImgPix.Width(), 30);
        EXPECT_EQ(commands.ImgPix.Height(), 20);
        EXPECT_EQ(ImgWidth, 30);
        EXPECT_EQ(PixArray[0][0], 0);
        EXPECT_TRUE(Display_All_Black(commands.ImgPix));
    }
}

// Files that cannot be decoded reach the error dialog naming the file; the
// working image is cleared and the caption is the title.
TEST_F(ImageLoadingTest, UndecodableFilesReachTheErrorDialog)
{
    const Bytes good = Png_Encoded(4, 4, 2, 8, Filled_Rgb(16, 0x0000FF));
    Write_Bytes(Path("good.png"), good);
    const Bytes text = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'};
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"empty.png", {}},
        {"damaged.png", Bytes(good.begin(), good.begin() + 40)},
        {"text.bmp", text},
        {"notes.txt", text},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write_Bytes(Path(c.name), c.bytes);
        Load_Image(Path("good.png"));
        // Cleared after the good picture has loaded, so the single error counted below comes from
        // the bad file.
        dialogs.Errors.clear();

        Load_Image(Path(c.name));
        ASSERT_EQ(dialogs.Errors.size(), 1u);
        EXPECT_NE(dialogs.Errors[0].find(Shown_Path(Path(c.name))), std::string::npos)
            << dialogs.Errors[0];
        EXPECT_EQ(ImageFileName, Path(c.name));
        // Unlike an oversized picture, an undecodable one does not get its path into the caption,
        // though ImageFileName still takes it.
        EXPECT_EQ(Caption(), AppTitle);
        EXPECT_EQ(PixArray[0][0], 0);
        EXPECT_EQ(TranspColor, 0);
        EXPECT_EQ(commands.ImgPix.Width(), 4);
        EXPECT_TRUE(Display_All_Black(commands.ImgPix));
    }
}

TEST_F(ImageLoadingTest, MissingFileNamesItInTheError)
{
    Load_Image(Path("gone.png"));
    ASSERT_EQ(dialogs.Errors.size(), 1u);
    EXPECT_NE(dialogs.Errors[0].find(Shown_Path(Path("gone.png"))), std::string::npos);
}

TEST_F(ImageLoadingTest, SmallerPictureAfterLargerShrinksTheDisplay)
{
    Write_Bytes(Path("large.png"), Png_Encoded(1200, 900, 2, 8, Filled_Rgb(1200 * 900, 0x00FF00)));
    Write_Bytes(Path("small.png"), Png_Encoded(3, 2, 2, 8, Filled_Rgb(6, 0x0000FF)));
    Load_Image(Path("large.png"));
    EXPECT_EQ(commands.ImgPix.Width(), 1200);
    Load_Image(Path("small.png"));
    EXPECT_EQ(commands.ImgPix.Width(), 3);
    EXPECT_EQ(commands.ImgPix.Height(), 2);
    EXPECT_EQ(ImgWidth, 3);
    EXPECT_EQ(ImgHeight, 2);
    EXPECT_EQ(PixArray[0][0], 0x001F);
    EXPECT_EQ(PixArray[3][0], 0);  // the larger picture's cells were cleared
    // This cell was green in the larger picture. Being far from the small one, it catches a
    // clearing that covers only the new picture's surroundings.
    EXPECT_EQ(PixArray[1000][800], 0);
}

TEST_F(ImageLoadingTest, PathWithSpacesAndNonAsciiLetters)
{
    const fs::path folderName = folder.Path() / fs::path(u8"Bilder für Öl und Ærø");
    // create_directories returns false for a folder that already exists, so this also requires the
    // folder to be new.
    ASSERT_TRUE(fs::create_directories(folderName));
    const fs::path picture = folderName / fs::path(u8"blå tile ß.png");
    Write_Bytes(picture, Png_Encoded(2, 2, 2, 8, Filled_Rgb(4, 0xFFFFFF)));
    Load_Image(picture);
    EXPECT_TRUE(dialogs.Errors.empty()) << Joined(dialogs.Errors);
    EXPECT_EQ(PixArray[1][1], 0xFFFF);
    EXPECT_EQ(Caption(), Shown_Path(picture));
}

}  // namespace
