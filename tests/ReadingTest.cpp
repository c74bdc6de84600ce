// Pictures and maps that are not whole, or not files at all: each is refused
// with an error that names the file, and nothing is shown that the file does
// not hold. Also the display's one-for-one pixels and the pick under the pointer.

#include "ColourCodecs.h"
#include "MapFile.h"
#include "PictureReader.h"
#include "Pictures.h"
#include "WindowFixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Opens a FIFO for writing once a deadline has passed, which releases a reader
// blocked on it: a test of a FIFO ends even if the program waits on one.
class FifoRelease {
public:
    explicit FifoRelease(std::string path) : path_(std::move(path)), thread_([this] { Run(); }) {}
    ~FifoRelease() { Stop(); }
    void Stop()
    {
        done_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    bool Fired() const { return fired_; }

private:
    void Run()
    {
        // Only a hang of the command comes this far: refusing a named pipe
        // takes no time at all.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
        while (!done_ && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (done_)
            return;
        fired_ = true;
        const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    }

    std::string path_;
    std::atomic<bool> done_{false};
    std::atomic<bool> fired_{false};
    std::thread thread_;
};

class ReadingTest : public WindowTest {
protected:
    // The state every refused map must leave: that of this 2 x 1 picture.
    void Load_Earlier_Picture()
    {
        earlier = Path("earlier.bmp");
        Save_Picture(Red_Black(), earlier, "BMP");
        Load_Image(earlier);
        TranspColor = 0x07E0;
        dialogs.Errors.clear();
        dialogs.Messages.clear();
    }
    void Expect_Earlier_Picture_State()
    {
        EXPECT_EQ(PixArray[0][0], 0xF800);
        EXPECT_EQ(PixArray[1][0], 0x0000);
        EXPECT_EQ(TranspColor, 0x07E0);
        EXPECT_EQ(form->ImgPix->size(), QSize(2, 1));
        EXPECT_EQ(ImgWidth, 2);
        EXPECT_EQ(ImgHeight, 1);
        EXPECT_EQ(Shown(0, 0), 0x000000F8u);
        EXPECT_EQ(Caption(), earlier);
    }
    // The state of a picture that could not be decoded: cleared and black.
    void Expect_Refused_Picture(const QString& path, const QString& reason)
    {
        ASSERT_EQ(dialogs.Errors.size(), 1u);
        EXPECT_TRUE(Contains(dialogs.Errors[0], path)) << dialogs.Errors[0];
        EXPECT_TRUE(Contains(dialogs.Errors[0], reason)) << dialogs.Errors[0];
        EXPECT_TRUE(dialogs.Messages.empty());
        EXPECT_EQ(From_Path(ImageFileName), path);
        EXPECT_EQ(Caption(), QString::fromStdString(AppTitle));
        EXPECT_EQ(TranspColor, 0);
        const QImage& shown = form->ImgPix->Bitmap();
        EXPECT_EQ(shown, Filled(shown.width(), shown.height(), qRgb(0, 0, 0)));
        for (int x = 0; x < ImgWidth; ++x)
            for (int y = 0; y < ImgHeight; ++y)
                ASSERT_EQ(PixArray[x][y], 0) << x << "," << y;
    }

    QString earlier;
};

// ---- Names that are not regular files

TEST_F(ReadingTest, NamedPipesFoldersAndDevicesAreRefusedWithoutWaiting)
{
    const QString fifo = Path("pipe.png"), fifoMap = Path("pipe.map");
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    ASSERT_EQ(::mkfifo(fifoMap.toLocal8Bit().constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkdir(Path("folder.png")));
    ASSERT_TRUE(QDir().mkdir(Path("folder.map")));
    const struct {
        QString path;
        bool isMap;
        const char* reason;
    } cases[] = {
        {fifo, false, "is a named pipe, not a picture file"},
        {fifoMap, true, "is a named pipe, not a map file"},
        {Path("folder.png"), false, "is a folder"},
        {Path("folder.map"), true, "is a folder"},
        {"/dev/null", false, "is a device, not a picture file"},
        {"/dev/zero", true, "is a device, not a map file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        Load_Earlier_Picture();
        FifoRelease release(c.path.toStdString());
        if (c.isMap)
            Load_Map(c.path);
        else
            Load_Image(c.path);
        release.Stop();
        EXPECT_FALSE(release.Fired()) << "the command waited on the file";
        if (c.isMap) {
            ASSERT_EQ(dialogs.Errors.size(), 1u);
            EXPECT_TRUE(Contains(dialogs.Errors[0], c.path)) << dialogs.Errors[0];
            EXPECT_TRUE(Contains(dialogs.Errors[0], c.reason)) << dialogs.Errors[0];
            EXPECT_EQ(From_Path(MapFileName), c.path);
            Expect_Earlier_Picture_State();
        } else {
            Expect_Refused_Picture(c.path, c.reason);
        }
    }
}

// ---- Pictures whose data ends early

QByteArray Gif_Bytes(const QString& scratch, int width, int height)
{
    std::vector<std::uint8_t> indices;
    for (int i = 0; i < width * height; ++i)
        indices.push_back(std::uint8_t((i / 7 + i % 3) % 4));
    Write_Gif(scratch, width, height,
              {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)}, indices);
    QFile file(scratch);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

TEST_F(ReadingTest, PicturesCutShortAreRefusedAndShowNothingMadeUp)
{
    const QImage photo = Photo(40, 30);
    const QByteArray png = Encoded(photo, "PNG");
    const QByteArray jpeg = Encoded(photo, "JPG", 90);
    const QByteArray bmp = Encoded(photo.convertToFormat(QImage::Format_RGB888), "BMP");
    const QByteArray gif = Gif_Bytes(Path("scratch.gif"), 40, 30);
    ASSERT_EQ(bmp.size(), 54 + 120 * 30);
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"png cut at 30 %.png", png.left(png.size() * 3 / 10)},
        {"png cut at 90 %.png", png.left(png.size() * 9 / 10)},
        {"png without its last byte.png", png.chopped(1)},
        {"jpeg cut at 30 %.jpg", jpeg.left(jpeg.size() * 3 / 10)},
        {"jpeg cut at 60 %.jpg", jpeg.left(jpeg.size() * 6 / 10)},
        {"jpeg cut at 90 %.jpg", jpeg.left(jpeg.size() * 9 / 10)},
        {"bmp cut in its header.bmp", bmp.left(30)},
        {"bmp with 10 rows.bmp", bmp.left(54 + 120 * 10)},
        {"bmp without its last byte.bmp", bmp.chopped(1)},
        {"gif cut in its colour table.gif", gif.left(16)},
        {"gif cut at 50 %.gif", gif.left(gif.size() / 2)},
        {"gif without its block end.gif", gif.chopped(2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write_File(Path(c.name), c.bytes);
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

// Whether a picture is whole is the decoder's word, not a log line: a user's
// logging rules that silence everything change nothing.
TEST_F(ReadingTest, LoggingRulesThatSilenceEverythingChangeNothing)
{
    const QByteArray jpeg = Encoded(Photo(40, 30), "JPG", 90);
    Write_File(Path("cut.jpg"), jpeg.left(jpeg.size() * 6 / 10));
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    Load_Image(Path("cut.jpg"));
    QLoggingCategory::setFilterRules(QString());
    ASSERT_EQ(dialogs.Errors.size(), 1u);
    EXPECT_TRUE(Ends_With(dialogs.Errors[0], "its data ends early")) << dialogs.Errors[0];
}

// Files that are whole although they do not end as the format says they should.
TEST_F(ReadingTest, PicturesWithTheirPixelsAllThereStillLoad)
{
    const QImage photo = Photo(40, 30);
    const QByteArray jpeg = Encoded(photo, "JPG", 90);
    ASSERT_TRUE(jpeg.endsWith("\xFF\xD9"));
    const QByteArray gif = Gif_Bytes(Path("scratch.gif"), 40, 30);
    ASSERT_TRUE(gif.endsWith(";"));
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"jpeg without its end marker.jpg", jpeg.chopped(2)},
        {"png with bytes after its end.png", Encoded(photo, "PNG") + QByteArray("trailing bytes")},
        {"gif without its trailer.gif", gif.chopped(1)},
        {"bmp with bytes after its pixels.bmp",
         Encoded(photo.convertToFormat(QImage::Format_RGB888), "BMP") + QByteArray(7, 'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write_File(Path(c.name), c.bytes);
        Load_Image(Path(c.name));
        EXPECT_TRUE(dialogs.Errors.empty()) << Joined(dialogs.Errors);
        EXPECT_EQ(ImgWidth, 40);
        EXPECT_EQ(ImgHeight, 30);
        EXPECT_EQ(Caption(), Path(c.name));
        dialogs.Errors.clear();
    }
    // The JPEG without its end marker gives the pixels of the whole file.
    Write_File(Path("whole.jpg"), jpeg);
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
    const QImage noise = Noise(400, 400, 12345);
    const QByteArray png = Encoded(noise, "PNG"), jpeg = Encoded(noise, "JPG", 95),
                     bmp = Encoded(noise.convertToFormat(QImage::Format_RGB888), "BMP");
    for (const QByteArray* whole : {&png, &jpeg, &bmp})
        ASSERT_GT(whole->size(), 80 * 1024);     // more than the first bytes read
    ASSERT_GT(png.size() * 9 / 10, 256 * 1024);  // the cut PNG too spans two blocks
    const struct {
        const char* name;
        QByteArray bytes;
        bool loads;
    } cases[] = {
        {"large.png", png, true},  {"large cut.png", png.left(png.size() * 9 / 10), false},
        {"large.jpg", jpeg, true}, {"large cut.jpg", jpeg.left(jpeg.size() * 9 / 10), false},
        {"large.bmp", bmp, true},  {"large cut.bmp", bmp.chopped(1), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write_File(Path(c.name), c.bytes);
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
                ASSERT_EQ(PixArray[x][y], xrgb32_to_rgb565(noise.pixel(x, y))) << x << "," << y;
    }
}

// A picture decoded from the file itself that shrinks meanwhile is refused:
// the rows it lost would show as black.
TEST_F(ReadingTest, PictureThatShrinksWhileReadIsRefused)
{
    const QByteArray bmp = Encoded(Filled(300, 300, qRgb(255, 0, 0), QImage::Format_RGB888), "BMP");
    ASSERT_GT(bmp.size(), 80 * 1024);  // more than the first bytes read
    Write_File(Path("shrinking.bmp"), bmp);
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
    QByteArray bmp("BM\0\0\0\0\0\0\0\0\x3E\0\0\0", 14);
    const char info[40] = {40, 0, 0, 0, Side, 0, 0, 0, Side, 0, 0, 0, 1, 0, 8, 0, 1 /* RLE8 */,
                           0,  0, 0, 0, 0,    0, 0, 0, 0,    0, 0, 0, 0, 0, 0, 2, 0,
                           0,  0, 0, 0, 0,    0};
    bmp.append(info, 40);
    bmp.append("\0\xFF\0\0\0\0\xFF\0", 8);  // entry 0 green, entry 1 red (B, G, R, 0)
    for (int row = 0; row < Side; ++row)
        bmp.append(row + 1 < Side ? QByteArray("\x01\x01\0\0", 4)
                                  : QByteArray("\x01\x01\0\x01", 4));
    Write_File(Path("skipping.bmp"), bmp);
    Load_Image(Path("skipping.bmp"));
    Expect_Refused_Picture(Path("skipping.bmp"), "its run-length codes leave pixels unset");
}

// A header larger than the working image gets the size message, whatever the kind.
TEST_F(ReadingTest, OversizedHeadersOfEveryKindGetWrongImageSize)
{
    QByteArray bmp("BM\0\0\0\0\0\0\0\0\x36\0\0\0"
                   "\x28\0\0\0"
                   "\x70\x17\0\0"
                   "\x0A\0\0\0"
                   "\x01\0\x18\0"
                   "\0\0\0\0",
                   34);
    bmp.append(QByteArray(20, '\0'));
    const QByteArray gif("GIF89a\x70\x17\x0A\x00\x00\x00\x00;", 14);
    Write_File(Path("wide.bmp"), bmp);
    Write_File(Path("wide.gif"), gif);
    Write_File(Path("high.gif"), QByteArray("GIF89a\x0A\x00\x89\x13\x00\x00\x00;", 14));
    for (const char* name : {"wide.bmp", "wide.gif", "high.gif"}) {
        SCOPED_TRACE(name);
        dialogs.Messages.clear();
        Load_Image(Path(name));
        EXPECT_EQ(dialogs.Messages, Texts{"Wrong Image size"});
        EXPECT_TRUE(dialogs.Errors.empty()) << Joined(dialogs.Errors);
        EXPECT_EQ(Caption(), Path(name));
    }
}

// ---- Maps that change while they are read

TEST_F(ReadingTest, MapThatShrinksWhileReadChangesNothing)
{
    Load_Earlier_Picture();
    form->ImgTransparent->Fill(0x00FC00);
    Write_Bytes(folder / "shrinking.map", {0x03, 0x00, 0x02, 0x00, 0x01, 0x00, 0x02, 0x80, 0x03,
                                           0x80, 0x04, 0x80, 0x05, 0x80, 0x06, 0x80});
    struct Hook {
        explicit Hook(std::function<void()> hook) { Set_Map_Read_Hook(std::move(hook)); }
        ~Hook() { Set_Map_Read_Hook(nullptr); }
    } hook([this] { std::filesystem::resize_file(folder / "shrinking.map", 9); });

    Load_Map(Path("shrinking.map"));
    ASSERT_EQ(dialogs.Errors.size(), 1u);
    EXPECT_TRUE(Contains(dialogs.Errors[0], Path("shrinking.map"))) << dialogs.Errors[0];
    EXPECT_TRUE(Contains(dialogs.Errors[0], "the file ended while it was read"))
        << dialogs.Errors[0];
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
    EXPECT_TRUE(Contains(dialogs.Errors[0], "the file changed while it was read"))
        << dialogs.Errors[0];
    Expect_Earlier_Picture_State();
}

TEST_F(ReadingTest, PictureRewrittenInPlaceWhileReadIsRefused)
{
    const QByteArray bmp = Encoded(Filled(30, 20, qRgb(255, 0, 0), QImage::Format_RGB888), "BMP");
    Write_File(Path("rewritten.bmp"), bmp);
    Load_Earlier_Picture();
    struct Hook {
        explicit Hook(std::function<void()> hook) { Set_Picture_Read_Hook(std::move(hook)); }
        ~Hook() { Set_Picture_Read_Hook(nullptr); }
    } hook([this] { Rewrite_In_Place(folder / "rewritten.bmp"); });
    Load_Image(Path("rewritten.bmp"));
    Expect_Refused_Picture(Path("rewritten.bmp"), "the file changed while it was read");
}

// ---- The display and the pointer

TEST_F(ReadingTest, PictureNamedLikeAHighResolutionVariantIsShownOneForOne)
{
    Save_Picture(From_Rows({{qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)},
                            {qRgb(0, 0, 0), qRgb(255, 255, 0), qRgb(255, 255, 255)}}),
                 Path("tile@2x.png"), "PNG");
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    Load_Image(Path("tile@2x.png"));
    ASSERT_TRUE(dialogs.Errors.empty()) << Joined(dialogs.Errors);
    EXPECT_EQ(form->ImgPix->size(), QSize(3, 2));
    const QImage painted = form->ImgPix->grab().toImage();
    ASSERT_EQ(painted.size(), QSize(3, 2));
    EXPECT_EQ(painted.pixel(2, 1) & 0xFFFFFF, 0xF8FCF8u);  // the last pixel, white as displayed
    EXPECT_EQ(painted.pixel(1, 1) & 0xFFFFFF, 0xF8FC00u);
}

void Send_Mouse(QWidget* widget, QEvent::Type type, QPointF at)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

TEST_F(ReadingTest, ClickAtAFractionalPositionPicksTheCellUnderThePointer)
{
    const std::vector<std::vector<QRgb>> colours = {
        {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)},
        {qRgb(8, 8, 8), qRgb(255, 255, 0), qRgb(255, 255, 255)}};
    Save_Picture(From_Rows(colours), Path("pick.png"), "PNG");
    Load_Image(Path("pick.png"));
    const struct {
        QPointF at;
        int x, y;
    } cases[] = {
        {{0.4, 0.4}, 0, 0}, {{1.4, 0.6}, 1, 0}, {{1.6, 1.4}, 1, 1},
        {{2.6, 1.6}, 2, 1}, {{0.6, 1.6}, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.at.x()) + "," + std::to_string(c.at.y()));
        form->ImgTransparent->Fill(0x123456);
        Send_Mouse(form->ImgPix, QEvent::MouseMove, c.at);
        Send_Mouse(form->ImgPix, QEvent::MouseButtonPress, c.at);
        Send_Mouse(form->ImgPix, QEvent::MouseButtonRelease, c.at);
        EXPECT_EQ(MouseX, c.x);
        EXPECT_EQ(MouseY, c.y);
        const QRgb colour = colours[std::size_t(c.y)][std::size_t(c.x)];
        EXPECT_EQ(Swatch(),
                  expand_rgb565(pack_rgb565(qRed(colour), qGreen(colour), qBlue(colour))));
    }
}

// ---- Captions and the scroll box

TEST_F(ReadingTest, CaptionShowsPathsAsTheyAre)
{
    ASSERT_TRUE(QDir().mkpath(Path("odd [*] folder")));
    const QString picture = Path("odd [*] folder/tile[*].png");
    Save_Picture(Filled(2, 2, qRgb(255, 255, 255)), picture, "PNG");
    Load_Image(picture);
    EXPECT_EQ(Caption(), picture);
    Save_Map();
    Load_Map(Path("odd [*] folder/tile[*].map"));
    EXPECT_TRUE(dialogs.Errors.empty()) << Joined(dialogs.Errors);
    EXPECT_EQ(Caption(), Path("odd [*] folder/tile[*].map"));
}

TEST_F(ReadingTest, ScrollBoxPagesByTheLaidOutSteps)
{
    Save_Picture(Filled(1200, 900, qRgb(0, 255, 0)), Path("large.png"), "PNG");
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    Load_Image(Path("large.png"));
    QCoreApplication::processEvents();
    form->resize(700, 500);
    QCoreApplication::processEvents();
    EXPECT_GT(form->ScrollBox1->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(form->ScrollBox1->horizontalScrollBar()->pageStep(), 749);
    EXPECT_EQ(form->ScrollBox1->verticalScrollBar()->pageStep(), 470);
}

// ---- Memory

#if !defined(__SANITIZE_ADDRESS__)
// Address space in use by this process, in bytes.
std::uint64_t Address_Space_In_Use()
{
    std::uint64_t pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%lu", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    return pages * std::uint64_t(::sysconf(_SC_PAGESIZE));
}

// A 5000 x 5000 map needs 50 MB for its pixels and 100 MB for the display. With
// less room than that, Load ARGB stops with an error and changes nothing.
TEST_F(ReadingTest, OutOfMemoryIsAnErrorThatChangesNothing)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    std::vector<std::uint8_t> header = {0x88, 0x13, 0x88, 0x13};
    {
        std::ofstream out(folder / "largest.map", std::ios::binary);
        out.write(reinterpret_cast<const char*>(header.data()), 4);
        const std::vector<char> row(10000, 0x7F);
        for (int y = 0; y < 5000; ++y)
            out.write(row.data(), std::streamsize(row.size()));
    }
    for (const std::uint64_t room : {std::uint64_t(20) << 20, std::uint64_t(80) << 20}) {
        SCOPED_TRACE(room >> 20);
        Load_Earlier_Picture();
        // Runs in a child process, whose address space is limited.
        auto load_with_little_room = [&] {
            const rlimit limit{Address_Space_In_Use() + room, RLIM_INFINITY};
            ::setrlimit(RLIMIT_AS, &limit);
            Load_Map(Path("largest.map"));
            const bool kept = dialogs.Errors.size() == 1 &&
                              Contains(dialogs.Errors[0], "Not enough memory") &&
                              PixArray[0][0] == 0xF800 && TranspColor == 0x07E0 &&
                              form->ImgPix->size() == QSize(2, 1) && Caption() == earlier;
            std::fprintf(stderr, "%s\n", kept ? "state kept" : Joined(dialogs.Errors).c_str());
            std::fflush(stderr);
            std::_Exit(kept ? 0 : 1);
        };
        EXPECT_EXIT(load_with_little_room(), ::testing::ExitedWithCode(0), "state kept");
    }
}
#endif

}  // namespace
