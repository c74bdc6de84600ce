// gridmosa-convert, run as a program: the same map bytes as the window's
// commands, --show and --png on hand-written maps, and the exit statuses, output
// and files of a table of invocations, all without a display.

#include "CanRun.h"
#include "ColourCodecs.h"
#include "ConverterProcess.h"
#include "MapFile.h"
#include "PictureFixtures.h"
#include "PictureReader.h"
#include "Pictures.h"
#include "WindowFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Joins the window's fixture to the converter: both read and write in the same folder, so a
// picture saved once serves both, and a map from one has to be read and removed before the other
// writes the same name.
class ConvertTest : public WindowTest {
protected:
    // Runs the converter on names relative to the fixture's folder, so the arguments and the
    // expected output can hold bare names such as a.png rather than full paths.
    ProcessResult In_Folder(const QStringList& arguments)
    {
        return Convert(arguments, QString::fromStdString(folder.Path().string()));
    }
};

// ---- Byte for byte the window's maps

struct SamePicture {
    const char* file;
    // Gets the full path to write to, and is called once for each picture, before the loop over
    // the keys.
    std::function<void(const QString& path)> make;
};

// The window's map is the expected value, not a table of bytes: each picture is loaded and saved
// in the window under each key, then converted with the matching arguments, and the two files must
// be equal.
TEST_F(ConvertTest, WritesTheSameBytesAsTheWindow)
{
    // The width of 3 is odd on purpose of the formats: 24-bit BMP rows take 9 bytes and are padded
    // to 12. Green 0x24 is 9 in six bits but 4 in five, so its lowest bit is lost on the way to a
    // map.
    const std::vector<std::vector<QRgb>> colours = {
        {qRgb(255, 0, 0), qRgb(0, 0x24, 0), qRgb(0, 0, 0)},
        {qRgb(0x12, 0x34, 0x56), qRgb(255, 255, 255), qRgb(0, 0x24, 0)}};
    const SamePicture pictures[] = {
        {"odd.png",
         [&](const QString& p) {
             Save_Picture(From_Rows(colours, QImage::Format_RGB32), p, "PNG");
         }},
        {"odd.bmp",
         [&](const QString& p) {
             Save_Picture(From_Rows(colours, QImage::Format_RGB888), p, "BMP");
         }},
        {"odd.jpg",
         [&](const QString& p) {
             // JPEG changes the colours even at quality 95. That does no harm, since both sides
             // decode the same file and neither result is compared with the colours above.
             Save_Picture(From_Rows(colours, QImage::Format_RGB32), p, "JPG", 95);
         }},
        {"alpha.png",
         [](const QString& p) {
             // Alphas of 0, 10, 128 and 255 under keys that are not taken from the picture: the
             // window and the converter must treat the alpha alike here too.
             Save_Picture(
                 From_Rows({{qRgba(255, 255, 255, 0), qRgba(255, 0, 0, 128), qRgba(0, 0, 255, 255)},
                            {qRgba(0, 0x24, 0, 10), qRgba(1, 2, 3, 0), qRgba(255, 0, 0, 255)}}),
                 p, "PNG");
         }},
        {"deep.png",
         [&](const QString& p) {
             // Saves the same colours with 16 bits a channel, so that decoding also has to bring
             // the channels down to eight bits.
             Save_Picture(From_Rows(colours, QImage::Format_RGBX64), p, "PNG");
         }},
        {"odd.gif",
         [](const QString& p) {
             // The last list holds palette indices row by row: red, green, black, then white,
             // black, green.
             Write_Gif(p, 3, 2,
                       {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 0), qRgb(255, 255, 255)},
                       {0, 1, 2, 3, 2, 1});
         }},
    };
    // Each entry pairs converter arguments with the steps in the window that choose the same key.
    // A new entry needs both halves to mean the same key, or the bytes differ for no fault of the
    // converter.
    const struct {
        const char* name;
        QStringList arguments;
        std::function<void()> pick;  // in the window, after Load Image
    } keys[] = {
        {"default key", {}, [] {}},
        {"#RRGGBB key",
         {"--key", "#00FF00"},
         [this] {
             // The value reads as green whether red or blue comes first in it. Of the pictures
             // above, odd.gif has this green in two of its six pixels, (1, 0) and (2, 1).
             form->ImgTransparent->Fill(0x00FF00);  // the swatch showing that colour
             form->ButtSetTransparent->click();
         }},
        {"@X,Y key",
         {"-k", "@1,0"},
         [this] {
             // In odd.png this pixel is (0, 0x24, 0), a colour found again at (2, 1), so a key
             // taken from one pixel has to reach the other as well.
             Click_At(1, 0);
             form->ButtSetTransparent->click();
         }},
    };
    // One window serves all the rounds. The default key follows the @1,0 key of the picture before
    // and its pick does nothing, so the bytes match there only if loading a picture brings the
    // default key back.
    Show_Window();
    for (const SamePicture& picture : pictures) {
        picture.make(Path(picture.file));
        // Takes the part before the first dot, so odd.png gives odd.map; a picture name in the
        // table may therefore hold just one dot.
        const QString map = QString(picture.file).section(u'.', 0, 0) + ".map";
        for (const auto& key : keys) {
            SCOPED_TRACE(std::string(picture.file) + ", " + key.name);
            // Errors gathered in an earlier round would otherwise be counted against this picture
            // and key.
            dialogs.Errors.clear();
            Load_Image(Path(picture.file));
            key.pick();
            Save_Map();
            EXPECT_TRUE(dialogs.Errors.empty()) << Joined(dialogs.Errors);
            const Bytes fromWindow = Read_Bytes(folder / map.toStdString());
            // A 3 x 2 map is 16 bytes: two header words of 2 bytes, then one word for each of 6
            // pixels.
            EXPECT_EQ(fromWindow.size(), 4u + 2 * 6);
            // Without this the comparison below could read the window's own map again, and pass
            // although the converter had written nothing.
            QFile::remove(Path(map.toStdString()));

            const ProcessResult run = In_Folder(key.arguments + QStringList{picture.file});
            ASSERT_EQ(run.status, 0) << run.err.toStdString();
            EXPECT_EQ(Read_Bytes(folder / map.toStdString()), fromWindow);
            QFile::remove(Path(map.toStdString()));
        }
    }
}

// ---- The picture's own transparency as the key

// A map's pixels against the picture's alphas as its decoder gives them: a
// pixel is transparent exactly where its alpha is below half, and no opaque
// pixel has the key's colour in the map's bits.
void Expect_Transparency_Of_The_File(const Bytes& picture, const Bytes& map)
{
    // The expected alphas come from the program's own decoder, so this checks how alphas become a
    // map, not whether the file was decoded rightly.
    PictureSource source(picture.data(), picture.size());
    const Picture decoded = Decode_Picture(source, {}, 5000, true);
    // A failed ASSERT leaves this helper but not the test that called it: the caller goes on with
    // its next step.
    ASSERT_TRUE(decoded.HasAlpha);
    const std::size_t count = std::size_t(decoded.Width) * std::size_t(decoded.Height);
    // Has to hold before the loop, which reads a word for each decoded pixel without looking at
    // the map's length again.
    ASSERT_EQ(map.size(), 4 + 2 * count);
    // Stays empty while no transparent pixel has been seen, so a picture handed to this helper
    // needs at least one; the assertion after the loop fails otherwise.
    std::optional<std::uint16_t> keyColour;
    std::vector<std::uint16_t> opaqueColours;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint16_t word = Map_Word(map.data() + 4 + 2 * i);
        // The alpha is the top byte of a decoded pixel. Half is on the opaque side: 127 is
        // transparent, 128 is not.
        const bool transparent = (decoded.Pixels.get()[i] >> 24) < 128;
        EXPECT_EQ(argb1555_is_transparent(word), transparent) << "pixel " << i;
        // Both branches mask off the alpha bit, because the colours are what must differ: a
        // transparent 0x7C1F and an opaque 0xFC1F are the same magenta, 0x7C1F, once masked.
        if (transparent)
            keyColour = word & 0x7FFF;
        else
            opaqueColours.push_back(word & 0x7FFF);
    }
    ASSERT_TRUE(keyColour);
    // Compared after the loop, since opaque pixels may come before the first transparent one, when
    // the key is not yet known.
    for (const std::uint16_t colour : opaqueColours)
        EXPECT_NE(colour, *keyColour);
}

TEST_F(ConvertTest, KeyFromThePicturesOwnTransparencySameAsTheWindow)
{
    // Four ways a file carries transparency. In alpha.png 127 and 128 sit on either side of half;
    // in key.png the tRNS chunk names (0, 255, 0), so the middle one of its three pixels is
    // transparent; the others are a GIF and a 32-bit BMP with alphas 0, 255, 128 and 10.
    const struct {
        const char* file;
        // Kept in memory as well as written to the folder, so the check can decode exactly the
        // bytes that the window and the converter read.
        Bytes bytes;
    } pictures[] = {
        // Alphas either side of half, and an opaque magenta, the usual key:
        // the key chosen is another colour.
        {"alpha.png", Png_Encoded(4, 2, 6, 8, {255, 255, 255, 0,   1,   2,   3, 127, 4,   5,   6,
                                               128, 255, 0,   255, 255, 200, 0, 0,   255, 255, 0,
                                               255, 10,  90,  80,  70,  200, 0, 255, 0,   0})},
        {"key.png", Png_File(3, 1, 8, 2, {0, 255, 0, 0, 0, 255, 0, 9, 9, 9},
                             {{"tRNS", {0, 0, 0, 255, 0, 0}}})},
        {"index.gif", Gif_With_Control(1)},
        {"alpha.bmp", Bmp32_With_Alpha({0, 255, 128, 10}, false)},
    };
    form->TransparentFromPicture->setChecked(true);
    for (const auto& picture : pictures) {
        SCOPED_TRACE(picture.file);
        Write_Bytes(folder / picture.file, picture.bytes);
        const std::string map =
            std::string(picture.file).substr(0, std::string(picture.file).find('.')) + ".map";
        dialogs.Errors.clear();
        Load_Image(Path(picture.file));
        Save_Map();
        ASSERT_TRUE(dialogs.Errors.empty()) << Joined(dialogs.Errors);
        const Bytes fromWindow = Read_Bytes(folder / map);
        // The window's map is held against the picture's alphas first. The converter's map is then
        // compared with it byte for byte, which proves both right and not merely alike.
        Expect_Transparency_Of_The_File(picture.bytes, fromWindow);
        QFile::remove(Path(map));

        const ProcessResult run = In_Folder({"-k", "alpha", picture.file});
        ASSERT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_TRUE(run.out.contains(" from the picture, key 0x")) << run.out.toStdString();
        EXPECT_EQ(Read_Bytes(folder / map), fromWindow);
        QFile::remove(Path(map));

        // Dithered, the same pixels transparent and none opaque of the key.
        const ProcessResult dithered = In_Folder({"-k", "alpha", "--dither", picture.file});
        ASSERT_EQ(dithered.status, 0) << dithered.err.toStdString();
        // Dithering may change the colours, so this map is not compared with the window's
        // undithered one; which pixels are transparent must stay the same.
        Expect_Transparency_Of_The_File(picture.bytes, Read_Bytes(folder / map));
        QFile::remove(Path(map));
    }
}

// A key given after alpha: the opaque pixels of it move off it, and the line
// says how many; a picture with no transparency keeps black, and says so.
TEST_F(ConvertTest, KeyFromThePictureWithAGivenColourOrNone)
{
    // The pixels are see-through grey, the key's magenta, and (255, 4, 255). Green 4 is 1 in six
    // bits but 0 in five, so in a map the third pixel would fall on the key as well: hence 2
    // pixels moved.
    Write_Bytes(folder / "sprite.png",
                Png_Encoded(3, 1, 6, 8, {9, 9, 9, 0, 255, 0, 255, 255, 255, 4, 255, 255}));
    // Black and red without alpha. The colour given after alpha is not used here: the key is
    // black, which makes the first pixel transparent.
    Write_Bytes(folder / "plain.png", Png_Encoded(2, 1, 2, 8, {0, 0, 0, 255, 0, 0}));
    // Both pictures go through one run, which shows that the choice of key is made for each
    // picture and not once for the batch.
    const ProcessResult run = In_Folder({"-k", "alpha:#FF00FF", "sprite.png", "plain.png"});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, As_Printed("sprite.png -> sprite.map (3 x 1, 1 transparent from the "
                                  "picture, key 0xF81F (#F800F8), 2 opaque pixels moved off it)\n"
                                  "plain.png -> plain.map (2 x 1, 1 transparent; no transparency "
                                  "in the picture, key 0x0000 (#000000))\n"));
    // The key transparent; both magentas one green step of the map off it.
    EXPECT_EQ(Read_Bytes(folder / "sprite.map"),
              (Bytes{3, 0, 1, 0, 0x1F, 0x7C, 0x3F, 0xFC, 0x3F, 0xFC}));
}

// Fit and Dither below the display: the map Save ARGB writes is the one
// gridmosa-convert --fit --dither writes, with the key of the picture's own
// transparency too.
TEST_F(ConvertTest, FitAndDitherInTheWindowSameAsTheConverter)
{
    Save_Picture(Photo(60, 40), Path("photo.png"), "PNG");
    Bytes sprite;  // a disc on a transparent ground, its edge half transparent
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) {
            // The squared distance from the centre (30, 20), which needs no root: below 200 is a
            // disc of radius about 14, below 260 a ring out to about 16. The ring's alpha of 140
            // is above half and so opaque; the ground's 20 is transparent.
            const int distance = (x - 30) * (x - 30) + (y - 20) * (y - 20);
            // The gradients stay within a byte: 4 x 59 is 236 and 6 x 39 is 234.
            sprite.insert(sprite.end(), {std::uint8_t(4 * x), std::uint8_t(6 * y), 200,
                                         std::uint8_t(distance < 200   ? 255
                                                      : distance < 260 ? 140
                                                                       : 20)});
        }
    Write_Bytes(folder / "sprite.png", Png_Encoded(60, 40, 6, 8, sprite));
    const struct {
        const char* file;
        bool fromPicture;
        QStringList arguments;
        const char* status;
    } cases[] = {
        {"photo", false, {"--fit", "24x16", "--dither"}, "fitted from 60 x 40; dithered"},
        {"sprite",
         true,
         {"-k", "alpha", "--fit", "24x16", "--dither"},
         "transparent from the picture"},
    };
    // Set before the first load, because loading does the fitting and dithering: the size and the
    // status text are checked right after Load_Image.
    form->FitOnLoad->setChecked(true);
    form->FitSize->setCurrentText("24 x 16");
    form->DitherOnLoad->setChecked(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Set in both directions in each round, so a case does not depend on what the one before
        // it left ticked.
        form->TransparentFromPicture->setChecked(c.fromPicture);
        const std::string picture = std::string(c.file) + ".png",
                          map = std::string(c.file) + ".map";
        Load_Image(Path(picture));
        ASSERT_TRUE(dialogs.Errors.empty()) << Joined(dialogs.Errors);
        EXPECT_TRUE(form->StatusBar->text().contains(c.status))
            << form->StatusBar->text().toStdString();
        // 60 x 40 shrinks by 2.5 on both sides to exactly 24 x 16. Without this check a window and
        // a converter that both ignored the fit would still agree.
        EXPECT_EQ(ImgWidth, 24);
        EXPECT_EQ(ImgHeight, 16);
        Save_Map();
        const Bytes fromWindow = Read_Bytes(folder / map);
        QFile::remove(Path(map));
        const ProcessResult run =
            In_Folder(c.arguments + QStringList{QString::fromStdString(picture)});
        ASSERT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_EQ(Read_Bytes(folder / map), fromWindow);
        QFile::remove(Path(map));
    }
}

// ---- --show and --png

TEST_F(ConvertTest, ShowAndPreviewHandWrittenMaps)
{
    // Header words 2 and 1, low byte first, then 0xFC00, opaque red, and 0x0000, transparent
    // black.
    Write_Bytes(folder / "two.map", {0x02, 0x00, 0x01, 0x00, 0x00, 0xFC, 0x00, 0x00});
    // 0x801F is opaque blue and 0x7FFF is white with the alpha bit clear, so here the key is white
    // and lies in the second row.
    Write_Bytes(folder / "keyed.map", {0x01, 0x00, 0x02, 0x00, 0x1F, 0x80, 0xFF, 0x7F});
    Write_Bytes(folder / "opaque.map", {0x01, 0x00, 0x01, 0x00, 0x1F, 0x80});
    Write_Bytes(folder / "empty.map", {0x00, 0x00, 0x00, 0x00});
    // The header promises 2 x 2 pixels, which take 4 + 2 x 4 = 12 bytes, but the file ends after
    // one word, at 6.
    Write_Bytes(folder / "short.map", {0x02, 0x00, 0x02, 0x00, 0x00, 0x7C});

    const ProcessResult show =
        In_Folder({"--show", "two.map", "keyed.map", "opaque.map", "empty.map", "short.map"});
    EXPECT_EQ(show.status, 1);
    // Keys are printed as RGB565: the map's white 0x7FFF has green 31, which becomes 62 in six
    // bits, giving 0xFFDF. The key counts among the colours, so keyed.map has 2. The short map
    // costs the status, not the lines of the others.
    EXPECT_EQ(show.out, "two.map: 2 x 1, key 0x0000 (#000000), 1 transparent pixel, 2 colours\n"
                        "keyed.map: 1 x 2, key 0xFFDF (#F8F8F8), 1 transparent pixel, 2 colours\n"
                        "opaque.map: 1 x 1, key none, 0 transparent pixels, 1 colour\n"
                        "empty.map: 0 x 0, key none, 0 transparent pixels, 0 colours\n");
    EXPECT_EQ(show.err,
              "gridmosa-convert: short.map: the file holds 6 bytes, but a 2 x 2 map needs 12\n");

    const ProcessResult preview = In_Folder({"--png", "two.map", "keyed.map"});
    ASSERT_EQ(preview.status, 0) << preview.err.toStdString();
    EXPECT_EQ(preview.out, "two.map -> two.preview.png\nkeyed.map -> keyed.preview.png\n");
    const QImage two(Path("two.preview.png"));
    ASSERT_EQ(two.size(), QSize(2, 1));
    EXPECT_TRUE(two.hasAlphaChannel());
    EXPECT_EQ(two.pixel(0, 0), qRgba(248, 0, 0, 255));  // as the window shows it
    EXPECT_EQ(qAlpha(two.pixel(1, 0)), 0);
    const QImage keyed = QImage(Path("keyed.preview.png")).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(keyed.pixel(0, 0), qRgba(0, 0, 248, 255));
    // The transparent pixel keeps the key's colour under alpha 0, with 31 in five bits shown as 31
    // x 8 = 248.
    EXPECT_EQ(keyed.pixel(0, 1), qRgba(248, 248, 248, 0));

    // An existing preview is replaced only with --force.
    Write_Bytes(folder / "two.preview.png", {'m', 'i', 'n', 'e'});
    const ProcessResult again = In_Folder({"--png", "two.map"});
    EXPECT_EQ(again.status, 1);
    EXPECT_TRUE(again.err.contains("two.preview.png exists; --force replaces it"))
        << again.err.toStdString();
    EXPECT_EQ(Read_Bytes(folder / "two.preview.png"), (Bytes{'m', 'i', 'n', 'e'}));
    EXPECT_EQ(In_Folder({"--png", "--force", "two.map"}).status, 0);
    // A size of 2 x 1 proves the replacement, since the four bytes written above would not load as
    // a picture at all.
    EXPECT_EQ(QImage(Path("two.preview.png")).size(), QSize(2, 1));

    // The empty map is valid for --show, which printed its line above, but a PNG cannot have a
    // side of 0, so --png has to refuse it.
    const ProcessResult empty = In_Folder({"--png", "empty.map", "short.map"});
    EXPECT_EQ(empty.status, 1);
    EXPECT_TRUE(empty.err.contains("empty.map: the map is 0 x 0")) << empty.err.toStdString();
    EXPECT_TRUE(empty.err.contains("short.map: the file holds 6 bytes")) << empty.err.toStdString();
    EXPECT_FALSE(QFile::exists(Path("empty.preview.png")));
}

// ---- Invocations

struct Invocation {
    const char* name;
    QStringList arguments;
    // In the table 2 stands for a command line that is refused, with nothing converted, and 1 for
    // a run in which a picture failed while the others were still converted.
    int status;
    // Null and empty differ: QString() skips the check, as for --help, while "" demands that
    // nothing was printed.
    QString out;                    // exactly, when not null
    const char* err;                // a part of standard error ("" for empty)
    // Names in UTF-8, relative to the case's own folder.
    std::vector<std::string> made;  // files that must exist afterwards
    std::vector<std::string> notMade;
};

TEST_F(ConvertTest, InvocationsGiveTheirStatusOutputAndFiles)
{
    // All 65,536 RGB565 colours, each as the colour that reduces to it.
    QImage every(256, 256, QImage::Format_RGB32);
    // Colour i goes to row i / 256 and column i % 256, so the picture is filled row by row and its
    // last pixel is colour 0xFFFF, white.
    for (int i = 0; i < 65536; ++i) {
        const std::uint32_t c = expand_rgb565(std::uint16_t(i));
        // The channels are taken apart and put together again by qRgb, which uses Qt's order and
        // sets the alpha to 255. The cast holds because a Format_RGB32 pixel is one 32-bit QRgb.
        reinterpret_cast<QRgb*>(every.scanLine(i / 256))[i % 256] =
            qRgb(GetRvalue(c), GetGvalue(c), GetBvalue(c));
    }
    // The cases rely on the files made in the loop below: a name used here as an input must be
    // made there, unless the case is about its absence, as with missing.png.
    const Invocation cases[] = {
        {"help", {"--help"}, 0, QString(), "", {}, {}},
        {"version", {"--version"}, 0, "gridmosa-convert 2.0.0\n", "", {}, {}},
        {"nothing to do", {}, 2, "", "gridmosa-convert: no picture given", {}, {}},
        {"unknown option", {"--bogus", "a.png"}, 2, "", "unknown option --bogus", {}, {"a.map"}},
        {"bad key", {"-k", "#12345", "a.png"}, 2, "", "the key #12345 is not", {}, {"a.map"}},
        {"two modes", {"--show", "--png", "x.map"}, 2, "", "cannot be used together", {}, {}},
        {"dither with show",
         {"--show", "--dither", "x.map"},
         2,
         "",
         "--dither converts pictures",
         {},
         {}},
        {"dithered",
         {"--dither", "--check", "a.png"},
         0,
         "a.png -> a.map (3 x 2, 3 transparent)\n",
         "",
         {"a.map"},
         {}},
        {"one picture", {"a.png"}, 0, "a.png -> a.map (3 x 2, 3 transparent)\n", "", {"a.map"}, {}},
        {"quiet", {"-q", "a.png"}, 0, "", "", {"a.map"}, {}},
        {"checked",
         {"--check", "-k", "none", "a.png"},
         0,
         "a.png -> a.map (3 x 2, 0 transparent)\n",
         "",
         {"a.map"},
         {}},
        {"one fails, the other is written",
         {"missing.png", "a.png"},
         1,
         "a.png -> a.map (3 x 2, 3 transparent)\n",
         "gridmosa-convert: missing.png: No such file or directory\n",
         {"a.map"},
         {}},
        {"key pixel outside",
         {"-k", "@5,0", "a.png"},
         1,
         "",
         "gridmosa-convert: a.png: the key pixel (5, 0) is outside the 3 x 2 picture",
         {},
         {"a.map"}},
        {"too wide",
         {"wide.png"},
         1,
         "",
         "gridmosa-convert: wide.png: Wrong Image size: 5001 x 1, larger than 5000 x 5000\n",
         {},
         {"wide.map"}},
        {"undecodable", {"text.png"}, 1, "", "gridmosa-convert: text.png: ", {}, {"text.map"}},
        {"leading dash after --",
         {"--", "-dash.png"},
         0,
         "-dash.png -> -dash.map (3 x 2, 3 transparent)\n",
         "",
         {"-dash.map"},
         {}},
        {"spaces and letters",
         {"Bild für Öl.png"},
         0,
         "Bild für Öl.png -> Bild für Öl.map (3 x 2, 3 transparent)\n",
         "",
         {"Bild für Öl.map"},
         {}},
        {"folder output",
         {"-o", "maps", "a.png", "b.png"},
         0,
         "a.png -> maps/a.map (3 x 2, 3 transparent)\nb.png -> maps/b.map (3 x 2, 3 transparent)\n",
         "",
         {"maps/a.map", "maps/b.map"},
         {"a.map"}},
        {"output for one",
         {"--output=named.map", "a.png"},
         0,
         "a.png -> named.map (3 x 2, 3 transparent)\n",
         "",
         {"named.map"},
         {}},
        {"output is the picture",
         {"-o", "a.png", "a.png"},
         2,
         "",
         "-o a.png: is a file, not a folder, and does not end in .map",
         {},
         {}},
        // -o is a folder unless it names one map: whatever the number of pictures.
        {"output folder for one",
         {"-o", "maps", "a.png"},
         0,
         "a.png -> maps/a.map (3 x 2, 3 transparent)\n",
         "",
         {"maps/a.map"},
         {"maps.map", "a.map"}},
        {"output folder with a slash",
         {"-o", "new/", "a.png"},
         0,
         "a.png -> new/a.map (3 x 2, 3 transparent)\n",
         "",
         {"new/a.map"},
         {"a.map"}},
        {"output map in capitals",
         {"-o", "Named.MAP", "a.png"},
         0,
         "a.png -> Named.MAP (3 x 2, 3 transparent)\n",
         "",
         {"Named.MAP"},
         {}},
        {"one map for two pictures",
         {"-o", "one.map", "a.png", "b.png"},
         2,
         "",
         "-o one.map names one file, for one picture",
         {},
         {"one.map", "a.map", "b.map"}},
        {"map name is a later picture",
         {"d.png", "d.map"},
         1,
         "",
         "gridmosa-convert: d.png: the map would replace the picture d.map",
         {},
         {}},
        {"a map given by mistake blocks nothing",
         {"a.png", "a.map"},
         1,
         "a.png -> a.map (3 x 2, 3 transparent)\n",
         "gridmosa-convert: a.map: No such file or directory\n",
         {"a.map"},
         {}},
        {"the same picture twice",
         {"a.png", "./a.png"},
         1,
         "a.png -> a.map (3 x 2, 3 transparent)\n",
         "gridmosa-convert: ./a.png: this picture was given before\n",
         {"a.map"},
         {}},
        {"one map through a linked folder",
         {"a.png", "same/a.bmp"},
         1,
         "a.png -> a.map (3 x 2, 3 transparent)\n",
         "gridmosa-convert: same/a.bmp: its map same/a.map was already written for another "
         "picture\n",
         {"a.map"},
         {}},
        {"picture named .map", {"photo.map"}, 1, "", "the map would replace the picture", {}, {}},
        {"map name is a link to another picture",
         {"b.png", "c.png"},
         1,
         "b.png -> b.map (3 x 2, 3 transparent)\n",
         "gridmosa-convert: c.png: the map would replace the picture c.map",
         {"b.map"},
         {}},
        {"two pictures, one map name",
         {"a.png", "a.bmp"},
         1,
         "a.png -> a.map (3 x 2, 3 transparent)\n",
         "gridmosa-convert: a.bmp: its map a.map was already written for another picture",
         {"a.map"},
         {}},
        // --fit: a: red, black, blue over (1, 2, 3), white, black; the key is
        // black. Area: blocks of one column and two: red beside a key pixel
        // stays red, the other block is half key and takes blue and white.
        // Nearest: the lower row's (1, 2, 3) and black, both key.
        {"fitted by area",
         {"--fit", "2x1", "a.png"},
         0,
         "a.png -> a.map (2 x 1, 0 transparent)\n",
         "",
         {"a.map"},
         {}},
        {"fitted by nearest",
         {"--fit=2X1", "--fit-filter", "nearest", "a.png"},
         0,
         "a.png -> a.map (2 x 1, 2 transparent)\n",
         "",
         {"a.map"},
         {}},
        {"fitted, keyed by a pixel as given, dithered, checked",
         {"--fit", "2x1", "-k", "@2,0", "--dither", "--check", "a.png"},
         0,
         "a.png -> a.map (2 x 1, 0 transparent)\n",
         "",
         {"a.map"},
         {}},
        {"fits already",
         {"--fit", "480x272", "a.png"},
         0,
         "a.png -> a.map (3 x 2, 3 transparent)\n",
         "",
         {"a.map"},
         {}},
        {"fit without a height",
         {"--fit", "480", "a.png"},
         2,
         "",
         "--fit 480 is not a size WxH of 1 to 5000 pixels a side",
         {},
         {"a.map"}},
        {"fit of nothing",
         {"--fit", "0x10", "a.png"},
         2,
         "",
         "--fit 0x10 is not a size",
         {},
         {"a.map"}},
        {"fit beyond the largest map",
         {"--fit", "5001x10", "a.png"},
         2,
         "",
         "--fit 5001x10 is not",
         {},
         {"a.map"}},
        {"fit filter alone",
         {"--fit-filter", "nearest", "a.png"},
         2,
         "",
         "--fit-filter chooses how --fit scales; it does not apply without --fit",
         {},
         {"a.map"}},
        {"unknown fit filter",
         {"--fit", "2x1", "--fit-filter", "bicubic", "a.png"},
         2,
         "",
         "--fit-filter bicubic is not area or nearest",
         {},
         {"a.map"}},
        {"fit with show",
         {"--show", "--fit", "2x1", "x.map"},
         2,
         "",
         "--fit scales pictures; it does not apply to --show or --png",
         {},
         {}},
        {"every colour, no key",
         {"-k", "none", "every.png"},
         0,
         "every.png -> every.map (256 x 256, 0 transparent)\n",
         "",
         {"every.map"},
         {}},
    };
    for (const Invocation& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so a map written by one case can neither satisfy nor spoil
        // the checks on files of the next.
        TempFolder scratch;
        const QString at = QString::fromStdString(scratch.Path().string());
        // Three pixels are transparent under the default black key: the two black ones, and (1, 2,
        // 3), whose channels are all 0 once cut to the map's bits. The counts expected in the
        // table rest on this.
        const std::vector<std::vector<QRgb>> colours = {
            {qRgb(255, 0, 0), qRgb(0, 0, 0), qRgb(0, 0, 255)},
            {qRgb(1, 2, 3), qRgb(255, 255, 255), qRgb(0, 0, 0)}};
        // d.map is a PNG with a map's name: converting d.png would write over it, which the case
        // with a later picture expects to be refused.
        for (const char* name :
             {"a.png", "b.png", "c.png", "d.png", "d.map", "-dash.png", "Bild für Öl.png"})
            Save_Picture(From_Rows(colours), at + "/" + QString::fromUtf8(name), "PNG");
        // The map of c.png would have the name of this link, and so stand in the way of the
        // picture it leads to, b.png.
        std::filesystem::create_symlink("b.png", scratch / "c.map");
        // The link leads back to the folder itself, so a.map and same/a.map are one file under two
        // paths; comparing the names as text would not show that.
        std::filesystem::create_directory_symlink(".", scratch / "same");
        Save_Picture(From_Rows(colours), at + "/a.bmp", "BMP");
        // One pixel wider than the limit of 5000, and one row high to keep the file small.
        Save_Picture(Filled(5001, 1, qRgb(0, 0, 0)), at + "/wide.png", "PNG");
        Save_Picture(every, at + "/every.png", "PNG");
        Write_File(at + "/text.png", "not a picture");
        // A PNG whose own map would have the picture's name, photo.map. Its bytes are read before
        // the run to show afterwards that they did not change.
        Write_File(at + "/photo.map", Encoded(From_Rows(colours), "PNG"));
        const Bytes photo = Read_Bytes(scratch / "photo.map");

        const ProcessResult run = Convert(c.arguments, at);
        // EXPECT and not ASSERT, so that a case that fails does not hide the results of those
        // after it.
        EXPECT_EQ(run.status, c.status) << run.err.toStdString();
        if (!c.out.isNull()) {
            EXPECT_EQ(run.out, As_Printed(c.out));
        }
        if (std::string(c.err).empty()) {
            EXPECT_EQ(run.err, "");
        } else {
            EXPECT_TRUE(run.err.contains(As_Printed(QString::fromUtf8(c.err))))
                << run.err.toStdString();
        }
        // u8path reads the name as UTF-8, which the umlauts in the table need wherever the
        // system's own narrow encoding is another.
        for (const std::string& file : c.made)
            EXPECT_TRUE(std::filesystem::exists(scratch / std::filesystem::u8path(file))) << file;
        for (const std::string& file : c.notMade)
            EXPECT_FALSE(std::filesystem::exists(scratch / file)) << file;
        // Checked after each case, whatever it was about: a picture given as input must not be
        // replaced by a map.
        EXPECT_EQ(Read_Bytes(scratch / "photo.map"), photo);
        // Both were saved from the same pixels in the same format, so they stay equal as long as
        // neither is written over, also through the link c.map.
        EXPECT_EQ(Read_Bytes(scratch / "b.png"), Read_Bytes(scratch / "a.png"));
    }
}

// `-k none` makes no pixel transparent, even black ones.
// `-k none` makes no pixel transparent, even black ones, and even in a picture
// that holds every colour a map can: the map holds no key at all.
TEST_F(ConvertTest, NoKeyLeavesEveryPixelOpaque)
{
    Save_Picture(From_Rows({{qRgb(0, 0, 0), qRgb(255, 255, 255)}}), Path("pair.png"), "PNG");
    ASSERT_EQ(In_Folder({"-k", "none", "pair.png"}).status, 0);
    // After the header, 0x8000 is black with its alpha bit set and 0xFFFF is opaque white.
    EXPECT_EQ(Read_Bytes(folder / "pair.map"),
              (Bytes{0x02, 0x00, 0x01, 0x00, 0x00, 0x80, 0xFF, 0xFF}));

    // The 65,536 colours fall in pairs on the map's 32,768, as green loses its lowest bit. That
    // leaves no unused colour to serve as a key.
    QImage every(256, 256, QImage::Format_RGB32);
    for (int i = 0; i < 65536; ++i) {
        const std::uint32_t c = expand_rgb565(std::uint16_t(i));
        reinterpret_cast<QRgb*>(every.scanLine(i / 256))[i % 256] =
            qRgb(GetRvalue(c), GetGvalue(c), GetBvalue(c));
    }
    // The map of the first round is not removed, so the second run also has to replace an existing
    // every.map.
    for (const char* check : {"--quiet", "--check"}) {
        SCOPED_TRACE(check);
        Save_Picture(every, Path("every.png"), "PNG");
        const ProcessResult run = In_Folder({"-k", "none", check, "every.png"});
        ASSERT_EQ(run.status, 0) << run.err.toStdString();
        const Bytes map = Read_Bytes(folder / "every.map");
        ASSERT_EQ(map.size(), 4u + 2 * 65536);
        std::size_t transparent = 0;
        // Byte 5 is the high byte of the first pixel's word, after 4 header bytes and the low
        // byte; its top bit is the alpha bit. Steps of 2 visit each pixel's high byte.
        for (std::size_t at = 5; at < map.size(); at += 2)
            transparent += (map[at] & 0x80) == 0;
        EXPECT_EQ(transparent, 0u);
        EXPECT_EQ(map[4 + 2 * 0xFFFF], 0xFF);  // white, opaque: 0xFFFF
        EXPECT_EQ(map[5 + 2 * 0xFFFF], 0xFF);
    }
}

// The progress line appears for a terminal only.
TEST_F(ConvertTest, ProgressOnlyOnATerminal)
{
    Save_Picture(Filled(2, 2, qRgb(255, 0, 0)), Path("a.png"), "PNG");
    Save_Picture(Filled(2, 2, qRgb(0, 255, 0)), Path("b.png"), "PNG");
    const ProcessResult plain = In_Folder({"a.png", "b.png"});
    EXPECT_EQ(plain.status, 0);
    // Here standard error is captured rather than shown on a terminal, so the progress line has to
    // stay out of it.
    EXPECT_FALSE(plain.err.contains("[1/2]"));
    if (std::system("command -v script >/dev/null 2>&1") != 0)
        SKIP_WHERE_IT_CANNOT_RUN("script(1) is not installed: no terminal to run in");
    // script(1) gives the program a terminal; its standard error then holds the line.
    QProcess process;
    process.setWorkingDirectory(QString::fromStdString(folder.Path().string()));
    // The command is one string that a shell reads, so the quotes keep a converter path with
    // spaces together. /dev/null takes the transcript that script would otherwise leave in a file.
    process.start("script",
                  {"-qc", QStringLiteral("'%1' a.png b.png").arg(Converter()), "/dev/null"});
    ASSERT_TRUE(process.waitForFinished(600000)) << "did not finish in 600 s";  // a hang guard
    // The terminal joins the converter's two streams, and script passes them on as its own
    // standard output, so the progress line is looked for there.
    const QString shown = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_TRUE(shown.contains("[1/2] a.png")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("[2/2] b.png")) << shown.toStdString();
}

// A batch commits as durably as one save: the data is flushed before the
// first rename, and the folder after the last; observed under strace.
TEST_F(ConvertTest, BatchFlushesBeforeItsRenamesAndTheFolderAfter)
{
    // Tracing a trivial command tries the permission as well as the presence of strace: in many
    // containers it is installed but ptrace is refused.
    if (std::system("strace -o /dev/null true >/dev/null 2>&1") != 0)
        SKIP_WHERE_IT_CANNOT_RUN(
            "strace cannot trace here (not installed, or ptrace not permitted)");
    for (const char* name : {"a.png", "b.png", "c.png"})
        Save_Picture(Filled(3, 2, qRgb(255, 0, 0)), Path(name), "PNG");
    const QString log = Path("trace.log");
    QProcess process;
    // LeakSanitizer cannot work under ptrace: a sanitizer build's leak check is
    // left to the runs without strace.
    process.setProcessEnvironment(Converter_Environment({"ASAN_OPTIONS=detect_leaks=0"}));
    process.setWorkingDirectory(QString::fromStdString(folder.Path().string()));
    // -f follows threads and children, so flushes made by worker threads are logged too; the
    // filter keeps just flushes and renames, whose order in the log is what the checks use.
    process.start("strace", {"-f", "-y", "-o", log, "-e",
                             "trace=fsync,fdatasync,syncfs,rename,renameat,renameat2", Converter(),
                             "a.png", "b.png", "c.png"});
    ASSERT_TRUE(process.waitForFinished(600000)) << "did not finish in 600 s";  // a hang guard
    // strace ends with the status of the program it ran, so this is the converter's own result;
    // the trace of a failed run would prove nothing.
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    const QString folderPath = QString::fromStdString(folder.Path().string());
    // Line numbers in the log, with -1 for not seen yet, so that order can be checked by comparing
    // them.
    int firstRename = -1, lastRename = -1, folderSync = -1, dataSyncs = 0, systemSyncs = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        // Flushes run at once show as started, then "<... fsync resumed>) = 0".
        const bool started = line.contains("<unfinished ...>");
        // A flush or rename that failed would otherwise just be skipped by the test below and go
        // unnoticed.
        EXPECT_FALSE(line.contains(" = -1 ")) << line.toStdString();
        // A call split in two is counted once, where it starts: its second line reads "fsync
        // resumed", without the bracket that the searches below need, and names no .map file.
        if (!line.endsWith(" = 0") && !started)
            continue;
        // strace -y names each descriptor's file: fsync(4</the/folder>) = 0.
        const bool ofFolder = line.contains(QStringLiteral("<%1>)").arg(folderPath));
        // The closing quote makes the name end in .map, so renames of other files do not count.
        if (line.contains("rename") && line.contains(".map\"")) {
            firstRename = firstRename < 0 ? i : firstRename;
            lastRename = i;
        } else if (line.contains("syncfs(")) {
            ++systemSyncs;
        } else if (line.contains("fsync(") && firstRename < 0 && !ofFolder) {
            // Counted just until the first rename: a map flushed later leaves the total below 3.
            ++dataSyncs;
        } else if (line.contains("fsync(") && ofFolder) {
            // Later flushes replace earlier ones, so the last is kept. A file inside the folder is
            // not taken for it, because its path goes on where the folder's is closed by the angle
            // bracket.
            folderSync = i;
        }
    }
    const QString trace = lines.join(u'\n');
    EXPECT_GE(firstRename, 0) << trace.toStdString();
    // A rename can reach the disk before the data does; after a power cut the map's name would
    // then lead to an empty or partial file.
    EXPECT_EQ(dataSyncs, 3) << "each map is flushed before the first rename\n"
                            << trace.toStdString();
    EXPECT_EQ(systemSyncs, 0) << "the whole file system is flushed\n" << trace.toStdString();
    // The new names live in the folder's own data, so they are sure to last only once it has been
    // flushed after the final rename. With no such flush the value is -1 and this fails.
    EXPECT_GT(folderSync, lastRename) << "no flush of the folder after the last rename\n"
                                      << trace.toStdString();
    for (const char* name : {"a.map", "b.map", "c.map"})
        EXPECT_EQ(std::filesystem::file_size(folder / name), 4u + 2 * 6) << name;
}

}  // namespace

// A batch longer than a group, converted several pictures at a time: results
// and errors still come in the order of the pictures, every map holds its own
// picture, and of two pictures with one map name the first that converts has
// it, whether they are converted together or in different groups.
TEST_F(ConvertTest, LongBatchKeepsItsOrderAndEachPictureItsMap)
{
    // One picture as given on the command line and what should become of it. Either map or error
    // is filled, and the list's order is the order of the arguments, the output and the errors.
    struct Entry {
        QString picture, map;
        QRgb colour = 0;
        QString error;  // empty: converted
    };
    std::vector<Entry> entries;
    // Red is at least 8, which is 1 in five bits, so no picture falls on the default black key and
    // each line can expect 0 transparent.
    auto colour_of = [](int i) { return qRgb(8 + i % 200, 255 - i % 128, (i * 7) % 256 | 0x40); };
    for (int i = 0; i < 150; ++i) {
        const QString stem = QStringLiteral("p%1").arg(i, 3, 10, QLatin1Char('0'));
        // Two files that do not decode, far apart in the batch. The name of p020 is used again at
        // the end; that of p090 is not, so its map must never appear.
        if (i == 20 || i == 90) {
            Write_File(Path((stem + ".png").toStdString()), "not a picture");
            // Just the beginning of the line: the reason that follows is the decoder's wording.
            entries.push_back({stem + ".png", {}, 0, "gridmosa-convert: " + stem + ".png: "});
            continue;
        }
        Save_Picture(Filled(3, 2, colour_of(i)), Path((stem + ".png").toStdString()), "PNG");
        entries.push_back({stem + ".png", stem + ".map", colour_of(i), {}});
        if (i == 10) {  // the same map name next to it: staged at the same time
            // A colour other than that of p010.png, so if this picture took the map the comparison
            // of bytes at the end would show it.
            Save_Picture(Filled(3, 2, qRgb(1, 2, 3)), Path((stem + ".bmp").toStdString()), "BMP");
            entries.push_back({stem + ".bmp",
                               {},
                               0,
                               "gridmosa-convert: p010.bmp: its map p010.map was already written"});
        }
    }
    // A later group: the name is taken by p005.png; p020.png failed, so
    // p020.bmp may have p020.map.
    Save_Picture(Filled(3, 2, qRgb(1, 2, 3)), Path("p005.bmp"), "BMP");
    entries.push_back(
        {"p005.bmp", {}, 0, "gridmosa-convert: p005.bmp: its map p005.map was already written"});
    Save_Picture(Filled(3, 2, qRgb(200, 100, 50)), Path("p020.bmp"), "BMP");
    // Comes long after p020.png in the arguments, yet gets the map: a picture that failed does not
    // hold its map's name.
    entries.push_back({"p020.bmp", "p020.map", qRgb(200, 100, 50), {}});

    QStringList arguments{"--check"};
    QString out, err;
    // Arguments and expected output are built from the same list in one pass, so comparing the
    // whole output also proves its order: 149 lines for 153 pictures.
    for (const Entry& entry : entries) {
        arguments << entry.picture;
        if (entry.error.isEmpty())
            out += entry.picture + " -> " + entry.map + " (3 x 2, 0 transparent)\n";
    }
    const ProcessResult run = In_Folder(arguments);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, out);
    // One error line per failed picture, in their order.
    const QStringList errors = run.err.split(u'\n', Qt::SkipEmptyParts);
    QStringList expected;
    for (const Entry& entry : entries)
        if (!entry.error.isEmpty())
            expected << entry.error;
    // Four are expected: p010.bmp, p020.png, p090.png and p005.bmp, in that order. Equal lengths
    // are needed before the loop indexes both lists.
    ASSERT_EQ(errors.size(), expected.size()) << run.err.toStdString();
    for (qsizetype i = 0; i < errors.size(); ++i)
        EXPECT_TRUE(errors[i].startsWith(expected[i])) << errors[i].toStdString();

    for (const Entry& entry : entries) {
        if (entry.map.isEmpty())
            continue;
        SCOPED_TRACE(entry.picture.toStdString());
        // The expected word is worked out from the colour that was saved. For p000.png, (8, 255,
        // 64) has 1, 31 and 8 in five bits, which with the alpha bit is 0x87E8, stored as E8 87.
        const std::uint16_t cell =
            pack_rgb565(std::uint8_t(qRed(entry.colour)), std::uint8_t(qGreen(entry.colour)),
                        std::uint8_t(qBlue(entry.colour)));
        const std::uint16_t word = rgb565_to_argb1555(cell, 0);
        Bytes map{0x03, 0x00, 0x02, 0x00};
        // Each picture is one flat colour, so its map repeats a single word six times, low byte
        // first.
        for (int i = 0; i < 6; ++i) {
            map.push_back(std::uint8_t(word & 0xFF));
            map.push_back(std::uint8_t(word >> 8));
        }
        EXPECT_EQ(Read_Bytes(folder / entry.map.toStdString()), map);
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "p090.map"));
}
