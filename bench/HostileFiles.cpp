/*
 * Builds files that are small for the work they ask of a decoder, and measures one program run in
 * a child process. Make_Hostile_Files writes them and Hostile_Files lists the same paths with
 * their labels, so the two must agree on file names. The photo files, including the GIF from
 * Save_Gif, must be in the folder first, since the cut files are made from them. Failure to open,
 * read or write a file, or to start a program, is thrown as a runtime_error.
 */
#include "HostileFiles.h"

#include "PictureFixtures.h"

#include <QFile>
#include <QStringList>

#include <gif_lib.h>
#include <zlib.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdint>
#include <stdexcept>

extern char** environ;

namespace bench {
namespace {

// A 1 x 1 picture's row, then 2 GB of zeros: about 2 MB compressed.
Bytes Zlib_Of_Zeros_After_One_Row()
{
    z_stream stream{};
    deflateInit(&stream, 9);
    // Deflate shrinks zeros by at most about 1030 to 1, so 2 GB needs about 2 MB and this buffer
    // has room for the whole stream; no loop to drain the output is needed.
    Bytes out(4 << 20);
    stream.next_out = out.data();
    stream.avail_out = uInt(out.size());
    // PNG's filter byte, then the single 8-bit sample of the row.
    const Bytes row = {0, 0x40};
    stream.next_in = const_cast<Bytef*>(row.data());
    stream.avail_in = uInt(row.size());
    deflate(&stream, Z_NO_FLUSH);
    const Bytes zeros(1 << 20, 0);
    for (int megabyte = 0; megabyte < 2048; ++megabyte) {
        // deflate advances next_in and uses up avail_in, so both are set again for each pass over
        // the same block.
        stream.next_in = const_cast<Bytef*>(zeros.data());
        stream.avail_in = uInt(zeros.size());
        // Z_FINISH comes only with the last block: it writes what is still pending and the
        // stream's checksum.
        deflate(&stream, megabyte == 2047 ? Z_FINISH : Z_NO_FLUSH);
    }
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// A GIF screen of 1 x 1 whose frame claims 65535 x 65535, with 1.6 MB of
// codes: the pixels of the frame's first rows, all clipped away.
Bytes Gif_With_Huge_Frame()
{
    // Code size 2: a clear code (4) then two literal zeros, 3 bits each, over
    // and over, so that the table never fills.
    std::vector<LzwCode> codes;
    // Codes take 3 bits, so this stops at about 4.27 million codes. Two in three are pixels: about
    // 2.84 million, or some 43 rows of 65535.
    while (codes.size() * 3 / 8 < 1600000)
        codes.insert(codes.end(), {{4, 3}, {0, 3}, {0, 3}});
    return With_Frame_Size(Gif_File(1, 1, {0, 0, 0, 255, 255, 255}, 2, codes), 65535, 65535);
}

// A 5000 x 5000 GIF whose codes are a million clear codes: giflib empties
// its table of 4,096 entries at each.
Bytes Gif_Of_Clear_Codes()
{
    std::vector<LzwCode> codes(1000000, {4, 3});
    // One pixel and the end code (5) close the data, so the codes supply 1 of the 25 million
    // pixels.
    codes.insert(codes.end(), {{0, 3}, {5, 3}});
    return Gif_File(5000, 5000, {0, 0, 0, 255, 255, 255}, 2, codes);
}

void Write(const QString& path, const Bytes& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) !=
            qint64(bytes.size()))
        throw std::runtime_error("cannot write " + path.toStdString());
}

Bytes Read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    const QByteArray all = file.readAll();
    return Bytes(all.begin(), all.end());
}

}  // namespace

std::vector<HostileFile> Hostile_Files(const QString& folder)
{
    // The benchmark groups its runs by name, so the names must be unique; kind selects the legal
    // picture to compare with.
    std::vector<HostileFile> files = {
        {"png 1 x 1, 2 GB of compressed surplus", folder + "/surplus.png", "png"},
        {"gif 1 x 1 screen, 65535 x 65535 frame", folder + "/huge-frame.gif", "gif"},
        {"gif 5000 x 5000, a million clear codes", folder + "/clear-codes.gif", "gif"},
        {"jpg 5000 x 5000, its AC scan 996 times", folder + "/repeated-scans.jpg", "jpg"},
    };
    // The 5000 x 5000 pictures cut to their first 64 KB.
    for (const char* kind : {"png", "jpg", "bmp", "gif"})
        files.push_back(
            {std::string(kind) + " 5000 x 5000 cut to 64 KB", folder + "/cut." + kind, kind});
    return files;
}

void Make_Hostile_Files(const QString& folder)
{
    Write(folder + "/surplus.png", Png_Chunks({{"IHDR", Png_Header(1, 1, 8, 0)},
                                               {"IDAT", Zlib_Of_Zeros_After_One_Row()},
                                               {"IEND", {}}}));
    Write(folder + "/huge-frame.gif", Gif_With_Huge_Frame());
    Write(folder + "/clear-codes.gif", Gif_Of_Clear_Codes());
    Write(folder + "/repeated-scans.jpg", Jpeg_With_Repeated_Scan(5000, 5000, 995));
    for (const char* kind : {"png", "jpg", "bmp", "gif"}) {
        Bytes whole = Read(folder + "/photo." + kind);
        // The minimum keeps a shorter file as it is; resize alone would pad it with zeros up to 64
        // KB.
        whole.resize(std::min<std::size_t>(whole.size(), 64 * 1024));
        Write(folder + "/cut." + kind, whole);
    }
}

void Save_Gif(const QImage& photo, const QString& path)
{
    const QImage indexed = photo.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.toLocal8Bit().constData(), false, &error);
    if (!gif)
        throw std::runtime_error("cannot write " + path.toStdString());
    // Entries beyond the picture's own colour table stay black. The map is always given 256
    // entries, as giflib accepts only powers of two.
    GifColorType colours[256] = {};
    const QList<QRgb> table = indexed.colorTable();
    for (int i = 0; i < table.size() && i < 256; ++i)
        colours[i] = {GifByteType(qRed(table[i])), GifByteType(qGreen(table[i])),
                      GifByteType(qBlue(table[i]))};
    ColorMapObject* map = GifMakeMapObject(256, colours);
    // The null map makes the frame use the screen's palette.
    bool ok =
        EGifPutScreenDesc(gif, indexed.width(), indexed.height(), 8, 0, map) == GIF_OK &&
        EGifPutImageDesc(gif, 0, 0, indexed.width(), indexed.height(), false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < indexed.height(); ++y)
        ok = EGifPutLine(gif, const_cast<GifPixelType*>(indexed.constScanLine(y)),
                         indexed.width()) == GIF_OK;
    // giflib copied the palette into the screen description, so this one can be freed before the
    // file is closed.
    GifFreeMapObject(map);
    // The close comes first in the condition so that it also runs after an earlier failure and
    // releases the file.
    if (EGifCloseFile(gif, &error) != GIF_OK || !ok)
        throw std::runtime_error("cannot write " + path.toStdString());
}

Measured Run_Measured(const QString& program, const QStringList& arguments)
{
    std::vector<std::string> words = {program.toStdString()};
    for (const QString& argument : arguments)
        words.push_back(argument.toStdString());
    std::vector<char*> argv;
    // The pointers lead into the strings in words, so they are taken only after the last
    // push_back, which could have moved the strings.
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both outputs are discarded, so a failed run shows only in its status.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    // posix_spawn does not search PATH, so program must be a path. The clock is already running,
    // so the time includes starting the process.
    if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start " + words[0]);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    struct rusage usage {};
    // wait4 reports the usage of this child, where getrusage would give the largest peak among all
    // children waited for so far.
    wait4(child, &status, 0, &usage);
    Measured measured;
    measured.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Linux gives ru_maxrss in KiB: 51200 becomes 50 MiB.
    measured.peakMiB = double(usage.ru_maxrss) / 1024;
    // A child ended by a signal gets 128 plus its number, as in a shell: signal 9 gives 137.
    measured.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return measured;
}

}  // namespace bench
