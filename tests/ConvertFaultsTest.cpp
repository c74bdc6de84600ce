// gridmosa-convert tried as a hostile user would: outputs that are not files,
// one log of both streams, standard output that cannot be written, names that
// are not UTF-8, signals in a batch, narrow terminals and a command run twice.

#include "CanRun.h"
#include "ConverterProcess.h"
#include "Pictures.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <QImage>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <csignal>
#include <fstream>

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

class ConvertFaultsTest : public testing::Test {
protected:
    QString At() const { return QString::fromStdString(folder.Path().string()); }
    QString Path(const char* name) const { return At() + "/" + QString::fromUtf8(name); }
    ProcessResult Run(const QStringList& arguments) { return Convert(arguments, At()); }
    void Picture(const char* name, QRgb colour = qRgb(255, 0, 0))
    {
        Save_Picture(Filled(3, 2, colour), Path(name), "PNG");
    }
    // The names in the folder that a save leaves only when it is cut off.
    std::vector<std::string> Temporaries() const
    {
        std::vector<std::string> found;
        for (const std::string& name : folder.Names())
            if (name.rfind(".gridmosa-", 0) == 0)
                found.push_back(name);
        return found;
    }

    TempFolder folder;
};

TEST_F(ConvertFaultsTest, OutputsThatAreNotRegularFilesAreNeverReplaced)
{
    Picture("a.png");
    Picture("x.png");
    ASSERT_EQ(::mkfifo((folder / "pipe.map").c_str(), 0600), 0);
    fs::create_directory(folder / "x.map");
    const bool device = ::mknod((folder / "null.map").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    Write_Bytes(folder / "two.map", {0x01, 0x00, 0x01, 0x00, 0x1F, 0x80});
    ASSERT_EQ(::mkfifo((folder / "two.preview.png").c_str(), 0600), 0);
    const struct {
        QStringList arguments;
        const char* reason;
        const char* name;
        mode_t type;
    } cases[] = {
        {{"-o", "pipe.map", "a.png"},
         "pipe.map: is a named pipe, not a regular file",
         "pipe.map",
         S_IFIFO},
        {{"x.png"}, "x.map: is a folder", "x.map", S_IFDIR},
        {{"-o", "null.map", "a.png"},
         "null.map: is a device, not a regular file",
         "null.map",
         S_IFCHR},
        {{"--png", "--force", "two.map"},
         "two.preview.png: is a named pipe, not a regular file",
         "two.preview.png",
         S_IFIFO},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) == "null.map" && !device)
            continue;  // no device can be made here
        const ProcessResult run = Run(c.arguments);
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(run.err.contains(c.reason)) << run.err.toStdString();
        struct stat status;
        ASSERT_EQ(::stat((folder / c.name).c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & S_IFMT, c.type);
    }
    EXPECT_TRUE(Temporaries().empty());

    // A link whose target is not there yet: the target is made through it.
    fs::create_symlink("made/real.map", folder / "dangling.map");
    fs::create_directory(folder / "made");
    const ProcessResult linked = Run({"-o", "dangling.map", "a.png"});
    EXPECT_EQ(linked.status, 0) << linked.err.toStdString();
    EXPECT_TRUE(fs::is_symlink(folder / "dangling.map"));
    EXPECT_EQ(fs::file_size(folder / "made" / "real.map"), 4u + 2 * 6);
}

TEST_F(ConvertFaultsTest, ResultsAndErrorsComeInTheOrderOfThePicturesInOneLog)
{
    Picture("ok1.png");
    Picture("ok2.png");
    Picture("ok3.png");
    Write_File(Path("bad1.png"), "not a picture");
    Write_File(Path("bad2.png"), "not a picture either");
    QProcess process;
    process.setProcessEnvironment(Converter_Environment());
    process.setWorkingDirectory(At());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(Converter(), {"bad1.png", "ok1.png", "bad2.png", "ok2.png", "ok3.png"});
    const ProcessResult run = Finished(process);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "gridmosa-convert: bad1.png: it is not a BMP, JPEG, PNG or GIF picture\n"
                       "ok1.png -> ok1.map (3 x 2, 0 transparent)\n"
                       "gridmosa-convert: bad2.png: it is not a BMP, JPEG, PNG or GIF picture\n"
                       "ok2.png -> ok2.map (3 x 2, 0 transparent)\n"
                       "ok3.png -> ok3.map (3 x 2, 0 transparent)\n");
}

TEST_F(ConvertFaultsTest, StandardOutputThatCannotBeWrittenIsAnError)
{
    Write_Bytes(folder / "two.map", {0x01, 0x00, 0x01, 0x00, 0x1F, 0x80});
    Picture("a.png");
    const struct {
        const char* name;
        QString script;
        const char* reason;
    } cases[] = {
        {"full disk, --show", "\"$CONVERT\" --show two.map >/dev/full", "No space left on device"},
        {"closed, --show", "\"$CONVERT\" --show two.map >&-", "Bad file descriptor"},
        {"full disk, converting", "\"$CONVERT\" a.png >/dev/full", "No space left on device"},
        {"closed, --help", "\"$CONVERT\" --help >&-", "Bad file descriptor"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProcessResult run = Convert_In_Shell(c.script, At());
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, QString("gridmosa-convert: write error: ") + c.reason + "\n");
    }
    // The map was written all the same; only its report was lost.
    EXPECT_EQ(fs::file_size(folder / "a.map"), 4u + 2 * 6);
}

TEST_F(ConvertFaultsTest, DecoderWarningsNeverReachStandardError)
{
    // A JPEG of an unknown JFIF revision, which libjpeg warns of and reads
    // whole; a PNG whose text chunk has a wrong checksum and a JPEG with stray
    // bytes between two segments, which libpng and libjpeg warn of and which
    // are refused. Only the converter's own lines are printed.
    QByteArray revision = Encoded(Filled(16, 16, qRgb(0, 255, 0)), "JPG", 90);
    const int jfif = revision.indexOf("JFIF");
    ASSERT_GT(jfif, 0);
    revision[jfif + 5] = 3;
    Write_File(Path("revision.jpg"), revision);
    QByteArray png = Encoded(Filled(3, 2, qRgb(0, 0, 255)), "PNG");
    QByteArray text("\x00\x00\x00\x04tEXtabcd\x00\x00\x00\x00", 16);
    png.insert(33, text);
    Write_File(Path("warned.png"), png);
    QByteArray jpeg = Encoded(Filled(16, 16, qRgb(0, 255, 0)), "JPG", 90);
    const int quantisation = jpeg.indexOf("\xFF\xDB");
    ASSERT_GT(quantisation, 0);
    jpeg.insert(quantisation, "\x12\x34\x56");
    Write_File(Path("warned.jpg"), jpeg);
    const struct {
        const char* name;
        int status;
        const char* err;
    } cases[] = {
        {"revision.jpg", 0, ""},
        {"warned.png", 1, "gridmosa-convert: warned.png: its data is damaged\n"},
        {"warned.jpg", 1, "gridmosa-convert: warned.jpg: its data is damaged\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QStringList& arguments : {QStringList{"--quiet", c.name}, QStringList{c.name}}) {
            const ProcessResult run = Run(arguments);
            EXPECT_EQ(run.status, c.status) << run.err.toStdString();
            EXPECT_EQ(run.err, c.err);
        }
    }
}

TEST_F(ConvertFaultsTest, NamesThatAreNotUtf8Work)
{
    Picture("a.png");
    // "café" in Latin-1, as an old archive holds it: the byte E9 alone.
    const ProcessResult run = Convert_In_Shell(
        "name=$(printf 'caf\\351.png'); cp a.png \"$name\" && \"$CONVERT\" \"$name\"", At());
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "caf\\xE9.png -> caf\\xE9.map (3 x 2, 0 transparent)\n");
    EXPECT_EQ(fs::file_size(folder / std::string("caf\xE9.map")), 4u + 2 * 6);
}

TEST_F(ConvertFaultsTest, SignalsStopABatchAndLeaveNoTemporaries)
{
    // Many pictures, in several groups, so that the batch is still running
    // when the first group's results come; temporaries have names, as on a
    // FAT card.
    const QByteArray png = Encoded(Photo(400, 300), "PNG");
    QStringList pictures;
    constexpr int Count = 900;
    for (int i = 0; i < Count; ++i) {
        pictures << QString("p%1.png").arg(i, 3, 10, QChar('0'));
        Write_File(Path(pictures.back().toUtf8().constData()), png);
    }
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        for (const std::string& name : folder.Names())
            if (name.size() > 4 && name.substr(name.size() - 4) == ".map")
                fs::remove(folder / name);
        QProcess process;
        process.setProcessEnvironment(Converter_Environment({"GRIDMOSA_NO_UNNAMED_TEMPORARIES=1"}));
        process.setWorkingDirectory(At());
        process.start(Converter(), pictures);
        ASSERT_TRUE(process.waitForReadyRead(60000));  // the first results are out
        ::kill(pid_t(process.processId()), signal);
        const ProcessResult run = Finished(process);
        EXPECT_EQ(run.status, 128 + signal);
        EXPECT_TRUE(run.err.contains("gridmosa-convert: interrupted")) << run.err.toStdString();
        EXPECT_TRUE(Temporaries().empty());
        int maps = 0;
        for (int i = 0; i < Count; ++i) {
            const fs::path map =
                folder / QString("p%1.map").arg(i, 3, 10, QChar('0')).toStdString();
            if (!fs::exists(map))
                continue;
            ++maps;
            EXPECT_EQ(fs::file_size(map), 4u + 2 * 400 * 300);  // every map there is whole
        }
        EXPECT_GT(maps, 0);
        EXPECT_LT(maps, Count);
    }
}

TEST_F(ConvertFaultsTest, ProgressLineFitsANarrowTerminal)
{
    if (std::system("command -v script >/dev/null 2>&1") != 0)
        SKIP_WHERE_IT_CANNOT_RUN("script(1) is not installed: no terminal to run in");
    const char* names[] = {
        "a picture whose name is much wider than the terminal it is shown in.png", "b.png"};
    for (const char* name : names)
        Picture(name);
    QProcess process;
    process.setProcessEnvironment(Converter_Environment());
    process.setWorkingDirectory(At());
    process.start("script",
                  {"-qc", QString("stty cols 30; \"$CONVERT\" '%1' '%2'").arg(names[0], names[1]),
                   "/dev/null"});
    const ProcessResult run = Finished(process);
    ASSERT_EQ(run.status, 0) << run.out.toStdString();
    // Each progress line is drawn after "\r\e[K"; none may be wider than 29 columns.
    int lines = 0;
    for (const QString& part : run.out.split("\r\033[K")) {
        const QString line = part.section(u'\r', 0, 0).section(u'\n', 0, 0);
        if (!line.startsWith('['))
            continue;
        ++lines;
        EXPECT_LE(line.size(), 29) << line.toStdString();
    }
    EXPECT_EQ(lines, 2);
    EXPECT_TRUE(run.out.contains("[1/2] ...")) << run.out.toStdString();
}

TEST_F(ConvertFaultsTest, RunningTheSameCommandTwiceWorks)
{
    Picture("a.png");
    Picture("b.png", qRgb(0, 0, 255));
    const ProcessResult first = Convert_In_Shell("\"$CONVERT\" *", At());
    EXPECT_EQ(first.status, 0) << first.err.toStdString();
    Picture("a.png", qRgb(0, 255, 0));  // changed since: the second run must take it
    const ProcessResult second = Convert_In_Shell("\"$CONVERT\" *", At());
    EXPECT_EQ(second.status, 1);
    EXPECT_EQ(second.out,
              "a.png -> a.map (3 x 2, 0 transparent)\nb.png -> b.map (3 x 2, 0 transparent)\n");
    EXPECT_EQ(second.err, "gridmosa-convert: a.map: it is not a BMP, JPEG, PNG or GIF picture\n"
                          "gridmosa-convert: b.map: it is not a BMP, JPEG, PNG or GIF picture\n");
    EXPECT_EQ(Read_Bytes(folder / "a.map"),
              (Bytes{0x03, 0x00, 0x02, 0x00, 0xE0, 0x83, 0xE0, 0x83, 0xE0, 0x83, 0xE0, 0x83, 0xE0,
                     0x83, 0xE0, 0x83}));
}

// Names from a list, as find and xargs give them: one a line (LF or CR LF),
// or NUL-separated with -0, from a file or standard input, after the
// arguments' own.
TEST_F(ConvertFaultsTest, FilesFromAListOrStandardInput)
{
    Picture("a.png");
    Picture("b c.png");
    Picture("d.png");
    const struct {
        const char* name;
        QString script;
        int status;
        QString out, err;
    } cases[] = {
        {"lines on standard input", "printf 'a.png\\nb c.png\\n' | \"$CONVERT\" --files-from -", 0,
         "a.png -> a.map (3 x 2, 0 transparent)\nb c.png -> b c.map (3 x 2, 0 transparent)\n", ""},
        {"NULs on standard input", "printf 'b c.png\\0a.png\\0' | \"$CONVERT\" -0 --files-from -",
         0, "b c.png -> b c.map (3 x 2, 0 transparent)\na.png -> a.map (3 x 2, 0 transparent)\n",
         ""},
        {"a file of CR LF lines, after an argument",
         "printf 'a.png\\r\\n\\r\\nb c.png\\r\\n' > list && \"$CONVERT\" --files-from=list d.png",
         0,
         "d.png -> d.map (3 x 2, 0 transparent)\na.png -> a.map (3 x 2, 0 transparent)\nb c.png -> "
         "b c.map (3 x 2, 0 transparent)\n",
         ""},
        {"an empty list", "\"$CONVERT\" --files-from - < /dev/null", 2, "",
         "gridmosa-convert: no picture given\nTry 'gridmosa-convert --help'.\n"},
        {"a list that is missing", "\"$CONVERT\" --files-from missing a.png", 1, "",
         "gridmosa-convert: missing: No such file or directory\n"},
        {"two lists, each read in turn",
         "printf 'a.png\\n' > l1 && printf 'd.png\\n' > l2 && \"$CONVERT\" --files-from l1 "
         "--files-from l2",
         0, "a.png -> a.map (3 x 2, 0 transparent)\nd.png -> d.map (3 x 2, 0 transparent)\n", ""},
        {"NULs read as lines: refused, nothing converted",
         "printf 'a.png\\0b c.png\\0d.png\\0' | \"$CONVERT\" --files-from -", 1, "",
         "gridmosa-convert: standard input: the list holds a NUL byte, which no file name can "
         "hold; a list whose names end in NUL bytes (find -print0) is read with -0\n"},
        {"a folder as the list", "mkdir -p listed && \"$CONVERT\" --files-from listed a.png", 1, "",
         "gridmosa-convert: listed: is a folder\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProcessResult run = Convert_In_Shell(c.script, At());
        EXPECT_EQ(run.status, c.status) << run.err.toStdString();
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
        for (const char* map : {"a.map", "b c.map", "d.map"}) {
            EXPECT_EQ(fs::exists(folder / map), c.out.contains(map)) << map;
            fs::remove(folder / map);
        }
    }
}

// A batch larger than the open-file limit allows to stage at once: each group
// is sized from the limit. 2,000 pictures under a limit of 256 descriptors.
TEST_F(ConvertFaultsTest, ABatchOfThousandsConvertsUnderASmallOpenFileLimit)
{
    // A 24-bit BMP of 2 x 1: red, then blue.
    const Bytes bmp = {0x42, 0x4D, 0x3E, 0, 0, 0, 0, 0, 0, 0, 0x36, 0,    0, 0,  // file header
                       0x28, 0,    0,    0, 2, 0, 0, 0, 1, 0, 0,    0,    1, 0, 0x18, 0,
                       0,    0,    0,    0, 8, 0, 0, 0, 0, 0, 0,    0,    0, 0, 0,    0,
                       0,    0,    0,    0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0,    0};
    for (int i = 0; i < 2000; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "s%04d.bmp", i);
        Write_Bytes(folder / name, bmp);
    }
    const ProcessResult run = Convert_In_Shell("ulimit -n 256 && \"$CONVERT\" -q *.bmp", At());
    EXPECT_EQ(run.status, 0) << run.err.left(300).toStdString();
    EXPECT_EQ(run.err, "");
    for (const char* map : {"s0000.map", "s0999.map", "s1999.map"})
        EXPECT_EQ(Read_Bytes(folder / map), (Bytes{0x02, 0x00, 0x01, 0x00, 0x00, 0xFC, 0x1F, 0x80}))
            << map;
}

// A library loaded into the converter cannot come before a sanitizer's
// runtime: a sanitizer build leaves these tests out (and the
// ThreadSanitizer run of the converter's tests filters them out).
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)

TEST_F(ConvertFaultsTest, MemoryRunningOutWhileAMapIsCheckedEndsThatPictureOnly)
{
    // 301 x 199 pixels: the map's pixel bytes are 119,798, an allocation of
    // that size made three times with --check: the block written, what is
    // meant, then what was read back from the disk. The third fails.
    Save_Picture(Filled(301, 199, qRgb(0, 0, 255)), Path("big.png"), "PNG");
    Picture("small.png");
    QProcess process;
    process.setProcessEnvironment(Converter_Environment(
        {"LD_PRELOAD=" FAILING_MALLOC, "FAIL_MALLOC_SIZE=119798", "FAIL_MALLOC_NTH=3"}));
    process.setWorkingDirectory(At());
    process.start(Converter(), {"--check", "big.png", "small.png"});
    const ProcessResult run = Finished(process);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "small.png -> small.map (3 x 2, 0 transparent)\n");
    EXPECT_EQ(run.err, "gridmosa-convert: big.map: Not enough memory\n");
}

// Where no thread can be started, a run goes on without the extra ones: a
// batch, dithering beside the decoding and the flushes give the same maps.
TEST_F(ConvertFaultsTest, ARunWithoutThreadsGivesTheSameMaps)
{
    Save_Picture(Photo(64, 48), Path("photo.png"), "PNG");
    Save_Picture(Photo(32, 20), Path("small.jpg"), "JPG");
    const QStringList arguments = {"--dither", "-k", "none", "photo.png", "small.jpg"};
    const ProcessResult threaded = Run(arguments);
    ASSERT_EQ(threaded.status, 0) << threaded.err.toStdString();
    const Bytes photo = Read_Bytes(folder / "photo.map"), small = Read_Bytes(folder / "small.map");
    fs::remove(folder / "photo.map");
    fs::remove(folder / "small.map");

    QProcess process;
    process.setProcessEnvironment(Converter_Environment({"LD_PRELOAD=" NO_THREADS}));
    process.setWorkingDirectory(At());
    process.start(Converter(), arguments);
    const ProcessResult alone = Finished(process);
    EXPECT_EQ(alone.status, 0) << alone.err.toStdString();
    EXPECT_EQ(alone.out, threaded.out);
    EXPECT_EQ(Read_Bytes(folder / "photo.map"), photo);
    EXPECT_EQ(Read_Bytes(folder / "small.map"), small);
}

TEST_F(ConvertFaultsTest, CheckComparesWithWhatTheMapMustHoldAndReportsAChangedMap)
{
    Save_Picture(Red_Black(), Path("a.png"), "PNG");
    const ProcessResult checked = Run({"--check", "a.png"});
    EXPECT_EQ(checked.status, 0) << checked.err.toStdString();
    EXPECT_EQ(checked.out, "a.png -> a.map (2 x 1, 1 transparent)\n");
    // 2 x 1: opaque red, then black (the default key): transparent.
    EXPECT_EQ(Read_Bytes(folder / "a.map"),
              (Bytes{0x02, 0x00, 0x01, 0x00, 0x00, 0xFC, 0x00, 0x00}));

    QProcess process;
    process.setProcessEnvironment(
        Converter_Environment({"LD_PRELOAD=" CORRUPT_AFTER_RENAME, "CORRUPT_RENAMED=a.map"}));
    process.setWorkingDirectory(At());
    process.start(Converter(), {"--check", "a.png"});
    const ProcessResult changed = Finished(process);
    EXPECT_EQ(changed.status, 1);
    EXPECT_EQ(changed.out, "");
    EXPECT_EQ(changed.err, "gridmosa-convert: a.map: the written map differs at pixel (0, 0)\n");
}

#endif

TEST_F(ConvertFaultsTest, PreviewsOfOneNameAreWrittenOnce)
{
    fs::create_directory(folder / "x");
    fs::create_directory(folder / "y");
    Write_Bytes(folder / "x" / "a.map", {0x01, 0x00, 0x01, 0x00, 0x1F, 0x80});
    Write_Bytes(folder / "y" / "a.map", {0x01, 0x00, 0x01, 0x00, 0x00, 0xFC});
    const ProcessResult run = Run({"--png", "--force", "-o", "out", "x/a.map", "y/a.map"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "x/a.map -> out/a.preview.png\n");
    EXPECT_EQ(run.err, "gridmosa-convert: y/a.map: its preview out/a.preview.png was already "
                       "written for another map\n");
    const QImage preview(Path("out/a.preview.png"));
    EXPECT_EQ(preview.pixel(0, 0), qRgb(0, 0, 248));  // the first map's blue
}

}  // namespace
