// Pictures and maps that are not whole, or that change while they are read,
// loaded through the window's commands: each is refused with an error that
// names the file, and nothing is shown that the file does not hold.

#include "MapFile.h"
#include "PictureReader.h"
#include "ReadingFixture.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

namespace fs = std::filesystem;

// ---- Pictures whose data ends early

Bytes Gif_Bytes(int width, int height)
{
    Bytes indices;
    for (int i = 0; i < width * height; ++i)
        indices.push_back(std::uint8_t((i / 7 + i % 3) % 4));
    return Gif_Of_Indices(width, height, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255}, indices);
}

TEST_F(ReadingTest, PicturesCutShortAreRefusedAndShowNothingMadeUp)
{
    const Bytes photo = Photo_Rgb(40, 30);
    const Bytes png = Png_Encoded(40, 30, 2, 8, photo);
    const Bytes jpeg = Jpeg_Encoded(40, 30, 90, photo);
    const Bytes bmp = Bmp_Encoded(40, 30, photo);
    const Bytes gif = Gif_Bytes(40, 30);
    ASSERT_EQ(bmp.size(), 54u + 120 * 30);
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"png cut at 30 %.png", Cut(png, png.size() * 3 / 10)},
        {"png cut at 90 %.png", Cut(png, png.size() * 9 / 10)},
        {"png without its last byte.png", Cut(png, png.size() - 1)},
        {"jpeg cut at 30 %.jpg", Cut(jpeg, jpeg.size() * 3 / 10)},
        {"jpeg cut at 60 %.jpg", Cut(jpeg, jpeg.size() * 6 / 10)},
        {"jpeg cut at 90 %.jpg", Cut(jpeg, jpeg.size() * 9 / 10)},
        {"bmp cut in its header.bmp", Cut(bmp, 30)},
        {"bmp with 10 rows.bmp", Cut(bmp, 54 + 120 * 10)},
        {"bmp without its last byte.bmp", Cut(bmp, bmp.size() - 1)},
        {"gif cut in its colour table.gif", Cut(gif, 16)},
        {"gif cut at 50 %.gif", Cut(gif, gif.size() / 2)},
        {"gif without its block end.gif", Cut(gif, gif.size() - 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write_Bytes(Path(c.name), c.bytes);
        Load_Earlier_Picture();
        Load_Image(Path(c.name));
        Expect_Refused_Picture(Path(c.name), "");
    }
    // Each says that the data ends early.
    dialogs.Errors.clear();
    for (const char* name : {"bmp with 10 rows.bmp", "gif cut at 50 %.gif", "jpeg cut at 60 %.jpg",
                             "png cut at 90 %.png"}) {
        SCOPED_TRACE(name);
        Load_Image(Path(name));
        EXPECT_EQ(dialogs.Errors.size(), 1u);
        if (!dialogs.Errors.empty()) {
            EXPECT_TRUE(Ends_With(dialogs.Errors.back(), "its data ends early"))
                << dialogs.Errors.back();
        }
        dialogs.Errors.clear();
    }
}

// Files that are whole although they do not end as the format says they should.
TEST_F(ReadingTest, PicturesWithTheirPixelsAllThereStillLoad)
{
    const Bytes photo = Photo_Rgb(40, 30);
    const Bytes jpeg = Jpeg_Encoded(40, 30, 90, photo);
    ASSERT_EQ(jpeg[jpeg.size() - 2], 0xFF);
    ASSERT_EQ(jpeg.back(), 0xD9);
    const Bytes gif = Gif_Bytes(40, 30);
    ASSERT_EQ(gif.back(), ';');
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"jpeg without its end marker.jpg", Cut(jpeg, jpeg.size() - 2)},
        {"png with bytes after its end.png",
         Joined_Bytes(Png_Encoded(40, 30, 2, 8, photo), {'t', 'r', 'a', 'i', 'l', 'i', 'n', 'g'})},
        {"gif without its trailer.gif", Cut(gif, gif.size() - 1)},
        {"bmp with bytes after its pixels.bmp",
         Joined_Bytes(Bmp_Encoded(40, 30, photo), Bytes(7, 'x'))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write_Bytes(Path(c.name), c.bytes);
        Load_Image(Path(c.name));
        EXPECT_TRUE(dialogs.Errors.empty()) << Joined(dialogs.Errors);
        EXPECT_EQ(ImgWidth, 40);
        EXPECT_EQ(ImgHeight, 30);
        EXPECT_EQ(Caption(), Shown_Path(Path(c.name)));
        dialogs.Errors.clear();
    }
    // The JPEG without its end marker gives the pixels of the whole file.
    Write_Bytes(Path("whole.jpg"), jpeg);
    Load_Image(Path("whole.jpg"));
    std::vector<std::uint16_t> whole(&PixArray[0][0], &PixArray[39][0] + PixArraySize);
    Load_Image(Path("jpeg without its end marker.jpg"));
    EXPECT_TRUE(std::equal(whole.begin(), whole.end(), &PixArray[0][0]));
}

// Pictures larger than the first bytes read are checked in the file itself and
// decoded from it: cut ones are refused there too.
TEST_F(ReadingTest, LargePicturesCutShortAreRefused)
{
    // Large enough that the decoders read each file in more than one block.
    const Bytes noise = Noise_Rgb(400, 400, 12345);
    const Bytes png = Png_Encoded(400, 400, 2, 8, noise), jpeg = Jpeg_Encoded(400, 400, 95, noise),
                bmp = Bmp_Encoded(400, 400, noise);
    for (const Bytes* whole : {&png, &jpeg, &bmp})
        ASSERT_GT(whole->size(), 80u * 1024);     // more than the first bytes read
    ASSERT_GT(png.size() * 9 / 10, 256u * 1024);  // the cut PNG too spans two blocks
    const struct {
        const char* name;
        Bytes bytes;
        bool loads;
    } cases[] = {
        {"large.png", png, true},  {"large cut.png", Cut(png, png.size() * 9 / 10), false},
        {"large.jpg", jpeg, true}, {"large cut.jpg", Cut(jpeg, jpeg.size() * 9 / 10), false},
        {"large.bmp", bmp, true},  {"large cut.bmp", Cut(bmp, bmp.size() - 1), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write_Bytes(Path(c.name), c.bytes);
        Load_Earlier_Picture();
        Load_Image(Path(c.name));
        if (c.loads) {
            EXPECT_TRUE(dialogs.Errors.empty()) << Joined(dialogs.Errors);
            EXPECT_EQ(ImgWidth, 400);
        } else {
            Expect_Refused_Picture(Path(c.name), "its data ends early");
        }
    }
    // The lossless kinds give the noise's own cells.
    for (const char* name : {"large.png", "large.bmp"}) {
        SCOPED_TRACE(name);
        Load_Image(Path(name));
        for (int y = 0; y < 400; y += 7)
            for (int x = 0; x < 400; x += 5)
                ASSERT_EQ(PixArray[x][y], pack_rgb565(noise[(std::size_t(y) * 400 + x) * 3],
                                                      noise[(std::size_t(y) * 400 + x) * 3 + 1],
                                                      noise[(std::size_t(y) * 400 + x) * 3 + 2]))
                    << x << "," << y;
    }
}

// A picture decoded from the file itself that shrinks meanwhile is refused:
// the rows it lost would show as black.
TEST_F(ReadingTest, PictureThatShrinksWhileReadIsRefused)
{
    Bytes red;
    for (int i = 0; i < 300 * 300; ++i)
        red.insert(red.end(), {255, 0, 0});
    const Bytes bmp = Bmp_Encoded(300, 300, red);
    ASSERT_GT(bmp.size(), 80u * 1024);  // more than the first bytes read
    Write_Bytes(Path("shrinking.bmp"), bmp);
    Load_Earlier_Picture();
    struct Hook {
        explicit Hook(std::function<void()> hook) { Set_Picture_Read_Hook(std::move(hook)); }
        ~Hook() { Set_Picture_Read_Hook(nullptr); }
    } hook([this, &bmp] {
        std::filesystem::resize_file(folder / "shrinking.bmp", std::uintmax_t(bmp.size() / 2));
    });
    Load_Image(Path("shrinking.bmp"));
    Expect_Refused_Picture(Path("shrinking.bmp"), "the file changed while it was read");
}

// An RLE BMP whose codes skip pixels (each row ends after its first pixel)
// is refused: the skipped pixels would be made up, from palette entry 0 or
// from whatever memory held before.
TEST_F(ReadingTest, PixelsSkippedByRunLengthCodesRefuseThePicture)
{
    constexpr int Side = 100;
    Bytes pixels;
    for (int row = 0; row < Side; ++row)
        pixels.insert(pixels.end(), {1, 1, 0, std::uint8_t(row + 1 < Side ? 0 : 1)});
    // Entry 0 green, entry 1 red (B, G, R, 0).
    Write_Bytes(Path("skipping.bmp"), Bmp_File(Bmp_Info(Side, Side, 8, 1 /* RLE8 */, 2),
                                               {0, 255, 0, 0, 0, 0, 255, 0}, pixels));
    Load_Image(Path("skipping.bmp"));
    Expect_Refused_Picture(Path("skipping.bmp"), "its run-length codes leave pixels unset");
}

// A header larger than the working image gets the size message, whatever the kind.
TEST_F(ReadingTest, OversizedHeadersOfEveryKindGetWrongImageSize)
{
    Write_Bytes(Path("wide.bmp"), Bmp_File(Bmp_Info(6000, 10, 24), {}, {}));
    Write_Bytes(Path("wide.gif"),
                {'G', 'I', 'F', '8', '9', 'a', 0x70, 0x17, 0x0A, 0, 0, 0, 0, ';'});
    Write_Bytes(Path("high.gif"),
                {'G', 'I', 'F', '8', '9', 'a', 0x0A, 0, 0x89, 0x13, 0, 0, 0, ';'});
    const std::pair<const char*, const char*> sizes[] = {
        {"wide.bmp", "6000 x 10"}, {"wide.gif", "6000 x 10"}, {"high.gif", "10 x 5001"}};
    for (const auto& [name, size] : sizes) {
        SCOPED_TRACE(name);
        dialogs.Messages.clear();
        Load_Image(Path(name));
        EXPECT_EQ(dialogs.Messages,
                  Texts{"Wrong Image size: " + std::string(size) + ", larger than 5000 x 5000"});
        EXPECT_TRUE(dialogs.Errors.empty()) << Joined(dialogs.Errors);
        EXPECT_EQ(Caption(), Shown_Path(Path(name)));
    }
}

// ---- Maps that change while they are read

TEST_F(ReadingTest, MapThatShrinksWhileReadChangesNothing)
{
    Load_Earlier_Picture();
    commands.ImgTransparent.Fill(0x00FC00);
    Write_Bytes(folder / "shrinking.map", {0x03, 0x00, 0x02, 0x00, 0x01, 0x00, 0x02, 0x80, 0x03,
                                           0x80, 0x04, 0x80, 0x05, 0x80, 0x06, 0x80});
    struct Hook {
        explicit Hook(std::function<void()> hook) { Set_Map_Read_Hook(std::move(hook)); }
        ~Hook() { Set_Map_Read_Hook(nullptr); }
    } hook([this] { std::filesystem::resize_file(folder / "shrinking.map", 9); });

    Load_Map(Path("shrinking.map"));
    ASSERT_EQ(dialogs.Errors.size(), 1u);
    EXPECT_TRUE(Has(dialogs.Errors[0], Shown_Path(Path("shrinking.map")))) << dialogs.Errors[0];
    EXPECT_TRUE(Has(dialogs.Errors[0], "the file ended while it was read")) << dialogs.Errors[0];
    Expect_Earlier_Picture_State();
    EXPECT_EQ(PixArray[2][1], 0);
    EXPECT_EQ(Swatch(), 0x00FC00u);
}

// Rewritten in place between the open and the read, with the same size: the
// bytes read could mix two files. The clock that stamps files may not have
// moved on since the file was written, so the rewrite also sets the file's
// modification time one second later, as a rewrite a second later would.
void Rewrite_In_Place(const std::filesystem::path& path)
{
    const auto written = std::filesystem::last_write_time(path);
    {
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(-2, std::ios::end);
        file.put('\x5A');
    }
    std::filesystem::last_write_time(path, written + std::chrono::seconds(1));
}

TEST_F(ReadingTest, MapRewrittenInPlaceWhileReadChangesNothing)
{
    Load_Earlier_Picture();
    Write_Bytes(folder / "rewritten.map", {0x03, 0x00, 0x02, 0x00, 0x01, 0x00, 0x02, 0x80, 0x03,
                                           0x80, 0x04, 0x80, 0x05, 0x80, 0x06, 0x80});
    struct Hook {
        explicit Hook(std::function<void()> hook) { Set_Map_Read_Hook(std::move(hook)); }
        ~Hook() { Set_Map_Read_Hook(nullptr); }
    } hook([this] { Rewrite_In_Place(folder / "rewritten.map"); });

    Load_Map(Path("rewritten.map"));
    ASSERT_EQ(dialogs.Errors.size(), 1u);
    EXPECT_TRUE(Has(dialogs.Errors[0], "the file changed while it was read")) << dialogs.Errors[0];
    Expect_Earlier_Picture_State();
}

TEST_F(ReadingTest, PictureRewrittenInPlaceWhileReadIsRefused)
{
    Bytes red;
    for (int i = 0; i < 30 * 20; ++i)
        red.insert(red.end(), {255, 0, 0});
    Write_Bytes(Path("rewritten.bmp"), Bmp_Encoded(30, 20, red));
    Load_Earlier_Picture();
    struct Hook {
        explicit Hook(std::function<void()> hook) { Set_Picture_Read_Hook(std::move(hook)); }
        ~Hook() { Set_Picture_Read_Hook(nullptr); }
    } hook([this] { Rewrite_In_Place(folder / "rewritten.bmp"); });
    Load_Image(Path("rewritten.bmp"));
    Expect_Refused_Picture(Path("rewritten.bmp"), "the file changed while it was read");
}

// Characters that a title bar or a pattern could take for its own ([, %, &):
// the caption shows them as they are.
TEST_F(ReadingTest, CaptionShowsPathsAsTheyAre)
{
    ASSERT_TRUE(fs::create_directories(Path("odd [%] folder")));
    const fs::path picture = Path("odd [%] folder") / "tile[&].png";
    Write_Bytes(picture, Png_Encoded(2, 2, 0, 8, {255, 255, 255, 255}));
    Load_Image(picture);
    EXPECT_EQ(Caption(), Shown_Path(picture));
    Save_Map();
    Load_Map(Path("odd [%] folder") / "tile[&].map");
    EXPECT_TRUE(dialogs.Errors.empty()) << Joined(dialogs.Errors);
    EXPECT_EQ(Caption(), Shown_Path(Path("odd [%] folder") / "tile[&].map"));
}

}  // namespace
