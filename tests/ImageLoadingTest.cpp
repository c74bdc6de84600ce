#include "ColourCodecs.h"
#include "Pictures.h"
#include "WindowFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QScrollArea>

#include <functional>

namespace {

using ImageLoadingTest = WindowTest;

constexpr std::uint32_t ShownWhite = 0x00F8FCF8;  // red 248, green 252, blue 248

TEST_F(ImageLoadingTest, OpenDialogOffersThePictureKindsStartingInWorkDir)
{
    Load_Image(Path("none.png"));
    ASSERT_EQ(dialogs.Opened.size(), 1u);
    const TOpenDialog& shown = dialogs.Opened[0];
    EXPECT_EQ(shown.InitialDir, WorkDir);
    EXPECT_EQ(shown.Filter,
              std::string("Bitmap|*.bmp|Jpeg|*.jpg|Portable Network Graphic|*.png|GIF|*.gif"));
    EXPECT_EQ(shown.FilterIndex, 1);
}

TEST_F(ImageLoadingTest, WhitePixelBecomesFullCellAndShowsLowBitsZero)
{
    Save_Picture(Filled(1, 1, qRgb(255, 255, 255)), Path("white.png"), "PNG");
    Load_Image(Path("white.png"));
    EXPECT_TRUE(dialogs.Errors.empty());
    EXPECT_EQ(PixArray[0][0], 0xFFFF);
    EXPECT_EQ(Shown(0, 0), ShownWhite);
    EXPECT_EQ(form->ImgPix->Width(), 1);
    EXPECT_EQ(ImgWidth, 1);
    EXPECT_EQ(ImgHeight, 1);
    EXPECT_EQ(From_Path(ImageFileName), Path("white.png"));
    EXPECT_EQ(Caption(), Path("white.png"));
}

TEST_F(ImageLoadingTest, CancelChangesNothing)
{
    Save_Picture(Filled(2, 2, qRgb(255, 0, 0)), Path("red.png"), "PNG");
    Load_Image(Path("red.png"));
    dialogs.Answers.push_back(std::nullopt);
    form->ButtLoad->click();
    EXPECT_EQ(dialogs.Messages, Texts{"Open file was cancelled"});
    EXPECT_EQ(From_Path(ImageFileName), Path("red.png"));
    EXPECT_EQ(Caption(), Path("red.png"));
    EXPECT_EQ(PixArray[1][1], 0xF800);
    EXPECT_EQ(Shown(1, 1), 0x000000F8u);
}

// One picture per kind and per pixel format that the decoders hand over; each
// must arrive as its stored red, green and blue, reduced by truncation.
struct PictureCase {
    const char* name;
    const char* file;
    std::function<void(const QString& path)> make;
    std::vector<std::vector<std::uint16_t>> cells;  // rows of expected cells
};

std::vector<PictureCase> Picture_Cases()
{
    const std::vector<std::vector<QRgb>> colours = {
        {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)},
        {qRgb(7, 3, 7), qRgb(8, 4, 8), qRgb(255, 255, 255)},
    };
    const std::vector<std::vector<std::uint16_t>> cells = {{0xF800, 0x07E0, 0x001F},
                                                           {0x0000, 0x0821, 0xFFFF}};
    return {
        {"24-bit BMP", "rgb.bmp",
         [=](const QString& p) {
             Save_Picture(From_Rows(colours, QImage::Format_RGB888), p, "BMP");
         },
         cells},
        {"RGB PNG", "rgb.png",
         [=](const QString& p) {
             Save_Picture(From_Rows(colours, QImage::Format_RGB32), p, "PNG");
         },
         cells},
        {"palette PNG", "palette.png",
         [=](const QString& p) {
             Save_Picture(From_Rows(colours, QImage::Format_Indexed8), p, "PNG");
         },
         cells},
        {"16-bit PNG", "deep.png",
         [=](const QString& p) {
             Save_Picture(From_Rows(colours, QImage::Format_RGBX64), p, "PNG");
         },
         cells},
        {"PNG with alpha keeps the colour of see-through pixels",
         "alpha.png",
         [](const QString& p) {
             Save_Picture(From_Rows({{qRgba(255, 255, 255, 0), qRgba(255, 0, 0, 128)}}), p, "PNG");
         },
         {{0xFFFF, 0xF800}}},
        {"grayscale PNG",
         "gray.png",
         [](const QString& p) {
             QImage gray(2, 1, QImage::Format_Grayscale8);
             gray.scanLine(0)[0] = 0x80;
             gray.scanLine(0)[1] = 0x07;
             Save_Picture(gray, p, "PNG");
         },
         {{0x8410, 0x0020}}},
        {"GIF with a transparent white entry",
         "palette.gif",
         [](const QString& p) {
             Write_Gif(p, 3, 2,
                       {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(255, 255, 255), qRgb(8, 4, 8)},
                       {0, 1, 2, 3, 2, 0});
         },
         {{0xF800, 0x07E0, 0xFFFF}, {0x0821, 0xFFFF, 0xF800}}},
    };
}

TEST_F(ImageLoadingTest, EveryKindArrivesAsItsStoredColours)
{
    for (const PictureCase& c : Picture_Cases()) {
        SCOPED_TRACE(c.name);
        c.make(Path(c.file));
        dialogs.Errors.clear();
        Load_Image(Path(c.file));
        EXPECT_TRUE(dialogs.Errors.empty()) << Joined(dialogs.Errors);
        const int height = int(c.cells.size()), width = int(c.cells[0].size());
        EXPECT_EQ(ImgWidth, width);
        EXPECT_EQ(ImgHeight, height);
        if (ImgWidth != width || ImgHeight != height)
            continue;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                EXPECT_EQ(PixArray[x][y], c.cells[y][x]) << x << "," << y;
                EXPECT_EQ(Shown(x, y), expand_rgb565(c.cells[y][x])) << x << "," << y;
            }
    }
}

// Qt hands a GIF over as ARGB32 whose transparent entry keeps its stored colour.
TEST_F(ImageLoadingTest, GifTransparentEntryKeepsItsStoredColour)
{
    Write_Gif(Path("see-through.gif"), 2, 1, {qRgb(255, 255, 255), qRgb(0, 0, 255)}, {0, 1}, 0);
    Load_Image(Path("see-through.gif"));
    ASSERT_TRUE(dialogs.Errors.empty()) << Joined(dialogs.Errors);
    EXPECT_EQ(PixArray[0][0], 0xFFFF);
    EXPECT_EQ(PixArray[1][0], 0x001F);
    EXPECT_EQ(Shown(0, 0), ShownWhite);
}

TEST_F(ImageLoadingTest, JpegCellsAreTheDecodedColoursTruncated)
{
    QImage photo(37, 23, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb(x * 7, y * 11, (x * y) & 0xFF));
    Save_Picture(photo, Path("photo.jpg"), "JPG", 90);
    Load_Image(Path("photo.jpg"));
    const QImage decoded(Path("photo.jpg"));
    ASSERT_EQ(ImgWidth, 37);
    ASSERT_EQ(ImgHeight, 23);
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x) {
            const QRgb c = decoded.pixel(x, y);
            ASSERT_EQ(PixArray[x][y], pack_rgb565(qRed(c), qGreen(c), qBlue(c))) << x << "," << y;
        }
}

// The map holds the pixels as stored: a JPEG's orientation tag is not applied.
TEST_F(ImageLoadingTest, JpegOrientationTagIsNotApplied)
{
    QImage picture(32, 16, QImage::Format_RGB32);
    picture.fill(qRgb(255, 0, 0));
    for (int y = 0; y < 16; ++y)
        for (int x = 16; x < 32; ++x)
            picture.setPixel(x, y, qRgb(0, 0, 255));
    QByteArray jpeg = Encoded(picture, "JPG", 95);
    // An EXIF segment right after the start marker: orientation 6, turn 90 degrees.
    const QByteArray exif("\xFF\xE1\x00\x22"
                          "Exif\x00\x00"
                          "MM\x00\x2A\x00\x00\x00\x08"
                          "\x00\x01"
                          "\x01\x12\x00\x03\x00\x00\x00\x01\x00\x06\x00\x00"
                          "\x00\x00\x00\x00",
                          36);
    jpeg.insert(2, exif);
    QFile file(Path("turned.jpg"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(jpeg);
    file.close();
    ASSERT_EQ(QImageReader(Path("turned.jpg")).transformation(),
              QImageIOHandler::TransformationRotate90);

    Load_Image(Path("turned.jpg"));
    EXPECT_EQ(ImgWidth, 32);
    EXPECT_EQ(ImgHeight, 16);
    EXPECT_EQ(PixArray[4][8] & 0xF800, 0xF800);  // red on the left, as stored
    EXPECT_EQ(PixArray[28][8] & 0x001F, 0x001F);
}

// Every accepted size decodes, even in the widest format a decoder hands over.
TEST_F(ImageLoadingTest, LargestPictureIsAccepted)
{
    const struct {
        const char* name;
        QImage::Format format;
        const char* kind;
    } cases[] = {
        {"largest.bmp", QImage::Format_RGB32, "BMP"},
        {"largest-16-bit.png", QImage::Format_RGBA64, "PNG"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Save_Picture(Filled(5000, 5000, qRgb(255, 255, 255), c.format), Path(c.name), c.kind);
        Load_Image(Path(c.name));
        EXPECT_TRUE(dialogs.Messages.empty());
        EXPECT_TRUE(dialogs.Errors.empty()) << Joined(dialogs.Errors);
        EXPECT_EQ(ImgWidth, 5000);
        EXPECT_EQ(ImgHeight, 5000);
        EXPECT_EQ(PixArray[4999][4999], 0xFFFF);
        EXPECT_EQ(PixArray[5000][4999], 0x0000);
        EXPECT_EQ(Shown(4999, 4999), ShownWhite);
        QFile::remove(Path(c.name));
    }
}

// An oversized picture is refused: the working image stays cleared and the
// display keeps its earlier size, all black.
TEST_F(ImageLoadingTest, OversizedPicturesAreRefusedWithTheirMessage)
{
    Save_Picture(Filled(5001, 10, qRgb(255, 255, 255)), Path("wide.png"), "PNG");
    Save_Picture(Filled(10, 5001, qRgb(255, 255, 255)), Path("high.png"), "PNG");
    Write_Png_Header_Only(Path("huge.png"), 20000, 20000);
    Save_Picture(Filled(30, 20, qRgb(255, 0, 0)), Path("earlier.png"), "PNG");
    for (const char* name : {"wide.png", "high.png", "huge.png"}) {
        SCOPED_TRACE(name);
        Load_Image(Path("earlier.png"));
        form->ImgTransparent->Fill(0xFFFFFF);
        TranspColor = 0x1234;
        dialogs.Messages.clear();

        Load_Image(Path(name));
        EXPECT_EQ(dialogs.Messages, Texts{"Wrong Image size"});
        EXPECT_TRUE(dialogs.Errors.empty());
        EXPECT_EQ(From_Path(ImageFileName), Path(name));
        EXPECT_EQ(Caption(), Path(name));
        EXPECT_EQ(TranspColor, 0);
        EXPECT_EQ(Swatch(), 0u);
        EXPECT_EQ(form->ImgPix->Width(), 30);
        EXPECT_EQ(form->ImgPix->Height(), 20);
        EXPECT_EQ(ImgWidth, 30);
        EXPECT_EQ(PixArray[0][0], 0);
        EXPECT_EQ(form->ImgPix->Bitmap(), Filled(30, 20, qRgb(0, 0, 0)));
    }
}

// Files that cannot be decoded reach the error dialog naming the file; the
// working image is cleared and the caption is the title.
TEST_F(ImageLoadingTest, UndecodableFilesReachTheErrorDialog)
{
    Save_Picture(Filled(4, 4, qRgb(0, 0, 255)), Path("good.png"), "PNG");
    QFile::copy(Path("good.png"), Path("picture.xyz"));
    QFile good(Path("good.png"));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray damaged = good.read(40);
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty.png", QByteArray()},
        {"damaged.png", damaged},
        {"text.bmp", QByteArray("not a picture at all")},
        {"notes.txt", QByteArray("not a picture at all")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile file(Path(c.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        Load_Image(Path("good.png"));
        dialogs.Errors.clear();

        Load_Image(Path(c.name));
        ASSERT_EQ(dialogs.Errors.size(), 1u);
        EXPECT_TRUE(Contains(dialogs.Errors[0], Path(c.name))) << dialogs.Errors[0];
        EXPECT_EQ(From_Path(ImageFileName), Path(c.name));
        EXPECT_EQ(Caption(), QString::fromStdString(AppTitle));
        EXPECT_EQ(PixArray[0][0], 0);
        EXPECT_EQ(TranspColor, 0);
        EXPECT_EQ(form->ImgPix->Bitmap(), Filled(4, 4, qRgb(0, 0, 0)));
    }
}

TEST_F(ImageLoadingTest, MissingFileNamesItInTheError)
{
    Load_Image(Path("gone.png"));
    ASSERT_EQ(dialogs.Errors.size(), 1u);
    EXPECT_TRUE(Contains(dialogs.Errors[0], Path("gone.png")));
}

TEST_F(ImageLoadingTest, SmallerPictureAfterLargerShrinksTheDisplay)
{
    Save_Picture(Filled(1200, 900, qRgb(0, 255, 0)), Path("large.png"), "PNG");
    Save_Picture(Filled(3, 2, qRgb(0, 0, 255)), Path("small.png"), "PNG");
    form->show();
    Load_Image(Path("large.png"));
    QCoreApplication::processEvents();
    EXPECT_GT(form->ScrollBox1->widget()->width(), 1200);
    Load_Image(Path("small.png"));
    QCoreApplication::processEvents();
    EXPECT_EQ(form->ImgPix->size(), QSize(3, 2));
    EXPECT_EQ(ImgWidth, 3);
    EXPECT_EQ(ImgHeight, 2);
    EXPECT_LT(form->ScrollBox1->widget()->width(), 100);
    EXPECT_EQ(PixArray[0][0], 0x001F);
    EXPECT_EQ(PixArray[3][0], 0);  // the larger picture's cells were cleared
    EXPECT_EQ(PixArray[1000][800], 0);
}

TEST_F(ImageLoadingTest, PathWithSpacesAndNonAsciiLetters)
{
    const QString folderName = Path("Bilder für Öl und Ærø");
    ASSERT_TRUE(QDir().mkpath(folderName));
    const QString picture = folderName + QStringLiteral("/blå tile ß.png");
    Save_Picture(Filled(2, 2, qRgb(255, 255, 255)), picture, "PNG");
    Load_Image(picture);
    EXPECT_TRUE(dialogs.Errors.empty()) << Joined(dialogs.Errors);
    EXPECT_EQ(PixArray[1][1], 0xFFFF);
    EXPECT_EQ(Caption(), picture);
}

}  // namespace
