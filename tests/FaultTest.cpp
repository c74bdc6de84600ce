// Faults a user can meet, through the window: each ends with the program still
// responsive and nothing the user owns lost.

#include "MapFile.h"
#include "Pictures.h"
#include "WindowFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QCoreApplication>

#include <cstdlib>
#include <functional>

namespace {

using Bytes = std::vector<std::uint8_t>;

class FaultTest : public WindowTest {
protected:
    // A good picture elsewhere; loading it shows the window still works.
    void Expect_Still_Responsive()
    {
        const QString good = Path("responsive check.png");
        if (!QFile::exists(good))
            Save_Picture(Filled(3, 3, qRgb(0, 0, 255)), good, "PNG");
        dialogs.Errors.clear();
        dialogs.Messages.clear();
        Load_Image(good);
        EXPECT_TRUE(dialogs.Errors.empty());
        EXPECT_EQ(PixArray[2][2], 0x001F);
        EXPECT_EQ(Caption(), good);
    }

    // The state a refused map must leave: that of the 2 x 1 picture loaded first.
    void Expect_Picture_State(const QString& picture)
    {
        EXPECT_EQ(PixArray[0][0], 0xF800);
        EXPECT_EQ(PixArray[1][0], 0x0000);
        EXPECT_EQ(TranspColor, 0x07E0);
        EXPECT_EQ(form->ImgPix->size(), QSize(2, 1));
        EXPECT_EQ(Shown(0, 0), 0x000000F8u);
        EXPECT_EQ(Caption(), picture);
    }
};

enum class Outcome { Loaded, Message, Error };

struct BadInput {
    const char* name;
    std::function<void(const QString& path)> make;  // null: the file does not exist
    bool isMap;
    Outcome outcome;
    const char* text;  // the message, or a part of the error besides the file's name
};

void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray Png_Bytes(int width, int height)
{
    return Encoded(Filled(width, height, qRgb(255, 0, 0)), "PNG");
}

// Every bad input of the picture and map commands: the message and the state.
TEST_F(FaultTest, BadInputsGiveTheirMessageAndLeaveTheirState)
{
    const BadInput cases[] = {
        {"empty.png", [](const QString& p) { Write(p, {}); }, false, Outcome::Error, ""},
        {"truncated.png", [](const QString& p) { Write(p, Png_Bytes(40, 40).left(60)); }, false,
         Outcome::Error, ""},
        {"unknown kind.png", [](const QString& p) { Write(p, "GIF? no, plain text"); }, false,
         Outcome::Error, ""},
        {"notes.txt", [](const QString& p) { Write(p, "plain text"); }, false, Outcome::Error, ""},
        {"png named.gif", [](const QString& p) { Write(p, Png_Bytes(2, 1)); }, false,
         Outcome::Loaded, ""},
        {"deleted.png", nullptr, false, Outcome::Error, ""},
        {"wide.png", [](const QString& p) { Write(p, Png_Bytes(5001, 1)); }, false,
         Outcome::Message, "Wrong Image size"},
        {"huge header.png", [](const QString& p) { Write_Png_Header_Only(p, 20000, 20000); }, false,
         Outcome::Message, "Wrong Image size"},
        {"empty.map", [](const QString& p) { Write(p, {}); }, true, Outcome::Error,
         "shorter than the 4-byte header"},
        {"three bytes.map", [](const QString& p) { Write(p, QByteArray("\x01\x00\x01", 3)); }, true,
         Outcome::Error, "shorter than the 4-byte header"},
        {"truncated.map",
         [](const QString& p) { Write(p, QByteArray("\x02\x00\x02\x00\x00\x7c", 6)); }, true,
         Outcome::Error, "needs 12"},
        {"6000 wide.map", [](const QString& p) { Write(p, QByteArray("\x70\x17\x0a\x00", 4)); },
         true, Outcome::Error, "exceeds 5000 x 5000"},
        {"folder.map", [](const QString& p) { QDir().mkdir(p); }, true, Outcome::Error,
         "is a folder"},
        {"deleted.map", nullptr, true, Outcome::Error, "No such file"},
    };
    const QString picture = Path("earlier picture.bmp");
    Save_Picture(Red_Black(), picture, "BMP");
    for (const BadInput& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Path(c.name);
        if (c.make)
            c.make(path);
        Load_Image(picture);
        TranspColor = 0x07E0;
        form->ImgTransparent->Fill(0x00FC00);
        dialogs.Messages.clear();
        dialogs.Errors.clear();

        if (c.isMap)
            Load_Map(path);
        else
            Load_Image(path);

        switch (c.outcome) {
        case Outcome::Loaded:
            EXPECT_TRUE(dialogs.Errors.empty()) << Joined(dialogs.Errors);
            EXPECT_TRUE(dialogs.Messages.empty());
            EXPECT_EQ(PixArray[1][0], 0xF800);
            break;
        case Outcome::Message:
            EXPECT_EQ(dialogs.Messages, Texts{c.text});
            EXPECT_TRUE(dialogs.Errors.empty());
            break;
        case Outcome::Error:
            ASSERT_EQ(dialogs.Errors.size(), 1u);
            EXPECT_TRUE(Contains(dialogs.Errors[0], path)) << dialogs.Errors[0];
            EXPECT_TRUE(Contains(dialogs.Errors[0], c.text)) << dialogs.Errors[0];
            EXPECT_TRUE(dialogs.Messages.empty());
            break;
        }
        if (c.isMap) {
            EXPECT_EQ(From_Path(MapFileName), path);
            Expect_Picture_State(picture);
            EXPECT_EQ(Swatch(), 0x00FC00u);
        } else {
            // A new picture always starts from a cleared image, key and swatch.
            EXPECT_EQ(From_Path(ImageFileName), path);
            EXPECT_EQ(TranspColor, 0);
            EXPECT_EQ(Swatch(), 0u);
            if (c.outcome != Outcome::Loaded) {
                EXPECT_EQ(PixArray[0][0], 0);
                EXPECT_EQ(form->ImgPix->Bitmap(), Filled(2, 1, qRgb(0, 0, 0)));
                EXPECT_EQ(Caption(),
                          c.outcome == Outcome::Message ? path : QString::fromStdString(AppTitle));
            }
        }
    }
    Expect_Still_Responsive();
}

// Saves that cannot write their map: the error names the map, and nothing is
// left behind or changed.
TEST_F(FaultTest, SaveWhereTheMapCannotBeCreated)
{
    const struct {
        const char* name;
        std::function<void(const QString& folder)> spoil;  // after the picture is loaded
        const char* reason;
    } cases[] = {
        {"folder replaced by a file",
         [](const QString& f) {
             QDir(f).removeRecursively();
             Write(f, "a file where the folder was");
         },
         "Not a directory"},
        {"folder removed", [](const QString& f) { QDir(f).removeRecursively(); }, "No such file"},
        {"map name taken by a folder", [](const QString& f) { QDir(f).mkdir("tile.map"); },
         "is a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString pictures = Path("pictures");
        QDir().mkpath(pictures);
        Save_Picture(Filled(2, 2, qRgb(255, 255, 255)), pictures + "/tile.png", "PNG");
        Load_Image(pictures + "/tile.png");
        const std::vector<std::string> before = folder.Names();
        c.spoil(pictures);
        const std::vector<std::string> spoilt = folder.Names();
        dialogs.Errors.clear();

        Save_Map();
        ASSERT_EQ(dialogs.Errors.size(), 1u);
        EXPECT_TRUE(Contains(dialogs.Errors[0], pictures + "/tile.map")) << dialogs.Errors[0];
        EXPECT_TRUE(Contains(dialogs.Errors[0], c.reason)) << dialogs.Errors[0];
        EXPECT_EQ(folder.Names(), spoilt);
        if (QFileInfo(pictures).isDir()) {
            QStringList inside =
                QDir(pictures).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
            EXPECT_EQ(inside, (QStringList{"tile.map", "tile.png"}));
        }
        QFile::remove(pictures);
        QDir(pictures).removeRecursively();
        Expect_Still_Responsive();
    }
}

// A file system that fills up while the map is written: the earlier map stays
// byte for byte and no temporary is left. The test runs again as a child of
// itself, with a library loaded that makes one folder a 64 KB file system.
TEST_F(FaultTest, SaveOnAFullDiskKeepsTheEarlierMap)
{
    const QByteArray smallDisk = qgetenv("NO_SPACE_FOLDER");
    if (smallDisk.isEmpty()) {
        const QString disk = Path("small disk");
        ASSERT_TRUE(QDir().mkpath(disk));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("LD_PRELOAD", NO_SPACE_LEFT);
        environment.insert("NO_SPACE_FOLDER", disk);
        // The library only wraps writes: a sanitizer's runtime may come after it.
        environment.insert("ASAN_OPTIONS",
                           environment.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=FaultTest.SaveOnAFullDiskKeepsTheEarlierMap"});
        ASSERT_TRUE(child.waitForFinished(120000));
        const QString output = QString::fromUtf8(child.readAll());
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
        return;
    }
    const QString disk = QString::fromUtf8(smallDisk);

    const QString picture = disk + "/tile.png";
    Save_Picture(Filled(10, 10, qRgb(255, 0, 0)), picture, "PNG");
    Load_Image(picture);
    Save_Map();
    ASSERT_TRUE(dialogs.Errors.empty()) << Joined(dialogs.Errors);
    const Bytes earlier = Read_Bytes(To_Std_Path(disk + "/tile.map"));
    ASSERT_EQ(earlier.size(), 4u + 2 * 100);

    Save_Picture(Filled(200, 200, qRgb(0, 255, 0)), picture, "PNG");  // its map needs 80 KB
    Load_Image(picture);
    Save_Map();
    ASSERT_EQ(dialogs.Errors.size(), 1u);
    EXPECT_TRUE(Contains(dialogs.Errors[0], disk + "/tile.map")) << dialogs.Errors[0];
    EXPECT_TRUE(Contains(dialogs.Errors[0], "No space left on device")) << dialogs.Errors[0];
    EXPECT_EQ(Read_Bytes(To_Std_Path(disk + "/tile.map")), earlier);
    EXPECT_EQ(QDir(disk).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"tile.map", "tile.png"}));
    Expect_Still_Responsive();

    // A large map meets the full disk in one of its later blocks.
    try {
        Write_Map(To_Std_Path(disk + "/tile.map"), 1100, 1000);
        ADD_FAILURE() << "a 2 MB map was written on a 64 KB disk";
    } catch (const FileError& error) {
        EXPECT_EQ(error.Reason(), "No space left on device");
    }
    EXPECT_EQ(Read_Bytes(To_Std_Path(disk + "/tile.map")), earlier);
    EXPECT_EQ(QDir(disk).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"tile.map", "tile.png"}));
}

// Folders and names with spaces, letters beyond ASCII and a leading dot.
TEST_F(FaultTest, UnusualNamesRoundTrip)
{
    const QString names[] = {
        Path("with spaces/my tile.png"),
        Path("Ærøskøbing ñandú/Bild für Öl.png"),
        Path(".hidden folder/.tile.png"),
        Path("日本語/絵.png"),
    };
    for (const QString& picture : names) {
        SCOPED_TRACE(picture.toStdString());
        ASSERT_TRUE(QDir().mkpath(QFileInfo(picture).path()));
        Save_Picture(Red_Black(), picture, "PNG");
        dialogs.Errors.clear();
        Load_Image(picture);
        Save_Map();
        const QString map = picture.chopped(4) + ".map";
        EXPECT_TRUE(dialogs.Errors.empty()) << Joined(dialogs.Errors);
        EXPECT_EQ(Read_Bytes(To_Std_Path(map)),
                  (Bytes{0x02, 0x00, 0x01, 0x00, 0x00, 0xFC, 0x00, 0x00}));
        Clear_Working_Image();
        Load_Map(map);
        EXPECT_TRUE(dialogs.Errors.empty()) << Joined(dialogs.Errors);
        EXPECT_EQ(PixArray[0][0], 0xF800);
        EXPECT_EQ(Caption(), map);
    }
}

}  // namespace
