// Times gridmosa-convert as a whole process against two whole processes: one
// that only decodes the same files with Qt, and the floor, what this machine
// can do at best: a bare decode with the decoders the converter uses, plus a
// bare durable write of maps of the same sizes (unnamed temporary, write, the
// flushes issued at once, link, rename, one flush of the folder). The pictures:
// the 5000 x 5000 PNG, JPEG and BMP one at a time, and a batch of 1,000
// generated 64 x 64 PNG sprites in one run. Each conversion (and the floor) is
// timed twice: writing new maps (removed before, untimed) and replacing the
// maps the previous run wrote, which also pays for the file system freeing them.
//
//   gridmosa_convert_bench [repetitions]
//
// Runs alternate within each repetition; each figure is the median. The PNG is
// also converted with --dither, against the plain conversion run beside it.
// Last, hostile files (HostileFiles.h) beside the 5000 x 5000 picture of
// their kind: the time and peak memory of converting each.

#include "BenchCommon.h"
#include "HostileFiles.h"
#include "PictureReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

// After <cstdio>: it uses FILE.
#include <jpeglib.h>

namespace {

// The bare decode, as a child process of this program.
int Decode_Child(const QStringList& files)
{
    for (const QString& file : files) {
        QImageReader reader(file);
        if (reader.read().isNull())
            return 1;
    }
    return 0;
}

// The floor, as a child process: each picture decoded by the picture library
// as the converter decodes it (row by row where the decoder allows, into
// nothing), then a map of its size written durably beside it as NAME.floor.map.
int Floor_Child(const QStringList& files)
{
    struct Discard : PixelRows {
        std::vector<std::uint32_t> row;
        std::uint32_t* Row(long long) override { return row.data(); }
    };
    std::vector<std::pair<std::string, std::size_t>> maps;
    for (const QString& name : files) {
        const std::string path = name.toStdString();
        PictureFile file(path);
        if (file.Streams()) {
            Discard rows;
            rows.row.resize(std::size_t(file.Width()));
            file.Decode(rows);
        } else {
            file.Decode();
        }
        maps.emplace_back(path.substr(0, path.size() - 4) + ".floor.map",
                          4 + 2 * std::size_t(file.Width()) * std::size_t(file.Height()));
    }
    const std::string folder = files.front().section(u'/', 0, -2).toStdString();
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    std::vector<int> fds;
    const std::vector<char> block(1 << 20, 0x5A);  // one buffer, written again and again
    for (const auto& [map, size] : maps) {
        const int fd = ::openat(folderFd, ".", O_TMPFILE | O_WRONLY, 0644);
        if (fd < 0)
            return 1;
        for (std::size_t done = 0; done < size;) {
            const std::size_t count = std::min(block.size(), size - done);
            if (::write(fd, block.data(), count) != ssize_t(count))
                return 1;
            done += count;
        }
        fds.push_back(fd);
    }
    std::atomic<std::size_t> next{0};
    auto flush = [&] {
        for (std::size_t i; (i = next++) < fds.size();)
            ::fsync(fds[i]);
    };
    std::vector<std::thread> threads;
    for (std::size_t t = 1; t < std::min<std::size_t>(16, fds.size()); ++t)
        threads.emplace_back(flush);
    flush();
    for (std::thread& thread : threads)
        thread.join();
    for (std::size_t i = 0; i < fds.size(); ++i) {
        const std::string self = "/proc/self/fd/" + std::to_string(fds[i]);
        const std::string temporary = maps[i].first + ".tmp";
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) != 0 ||
            ::rename(temporary.c_str(), maps[i].first.c_str()) != 0)
            return 1;
        ::close(fds[i]);
    }
    ::fsync(folderFd);
    return 0;
}

// libjpeg-turbo's own fast decode of a JPEG, bare: the library handed the file
// in its standard way (its fast Huffman path on), each row into one buffer.
int Libjpeg_Child(const QStringList& files)
{
    for (const QString& name : files) {
        std::FILE* in = std::fopen(name.toLocal8Bit().constData(), "rb");
        if (!in)
            return 1;
        jpeg_decompress_struct info{};
        jpeg_error_mgr errors{};
        info.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&info);
        jpeg_stdio_src(&info, in);
        jpeg_read_header(&info, TRUE);
        info.out_color_space = JCS_EXT_BGRX;
        jpeg_start_decompress(&info);
        std::vector<JSAMPLE> row(std::size_t(info.output_width) * 4);
        JSAMPROW rows[1] = {row.data()};
        while (info.output_scanline < info.output_height)
            jpeg_read_scanlines(&info, rows, 1);
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        std::fclose(in);
    }
    return 0;
}

double Process_Seconds(const QString& program, const QStringList& arguments)
{
    QProcess process;
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    if (!process.waitForFinished(600000) || process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program),
                     process.readAllStandardError().constData());
        std::exit(1);
    }
    return double(clock.nsecsElapsed()) / 1e9;
}

QImage Sprite(int index)
{
    QImage sprite(64, 64, QImage::Format_ARGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const bool inside = (x - 32) * (x - 32) + (y - 32) * (y - 32) < 28 * 28;
            reinterpret_cast<QRgb*>(sprite.scanLine(y))[x] =
                inside
                    ? qRgb((index * 37 + x * 3) & 0xFF, (index * 11 + y * 4) & 0xFF, (x * y) & 0xFF)
                    : 0;
        }
    return sprite;
}

// The hostile files' table, as a child process: each conversion's time and
// peak memory, beside the 5000 x 5000 picture of its kind.
int Hostile_Child(const QString& folderPath, int repetitions)
{
    const QString convert = QStringLiteral(GRIDMOSA_CONVERT);
    const QDir folder(folderPath);
    const std::vector<bench::HostileFile> hostile = bench::Hostile_Files(folderPath);

    std::map<std::string, std::vector<bench::Measured>> runs;
    for (int rep = 0; rep < repetitions; ++rep) {
        for (const char* kind : {"png", "jpg", "bmp", "gif"})
            runs[std::string("5000 x 5000 ") + kind].push_back(bench::Run_Measured(
                convert, {"-q", folder.filePath(QStringLiteral("photo.") + kind)}));
        for (const bench::HostileFile& file : hostile)
            runs[file.name].push_back(bench::Run_Measured(convert, {"-q", file.path}));
    }
    auto median = [&](const std::string& name, double bench::Measured::*field) {
        std::vector<double> values;
        for (const bench::Measured& run : runs[name])
            values.push_back(run.*field);
        return bench::Median(values);
    };
    const bench::Measured idle = bench::Run_Measured(convert, {"--version"});
    std::printf("\n%-42s %8s %9s %5s %8s\n", "hostile files (median)", "seconds", "peak MiB",
                "exit", "time");
    std::printf("%-42s %8.3f %9.1f %5d\n", "--version (what any run costs at least)", idle.seconds,
                idle.peakMiB, idle.status);
    for (const char* kind : {"png", "jpg", "bmp", "gif"}) {
        const std::string legal = std::string("5000 x 5000 ") + kind;
        std::printf("%-42s %8.3f %9.1f %5d\n", legal.c_str(),
                    median(legal, &bench::Measured::seconds),
                    median(legal, &bench::Measured::peakMiB), runs[legal].front().status);
        for (const bench::HostileFile& file : hostile) {
            if (file.kind != kind)
                continue;
            const double seconds = median(file.name, &bench::Measured::seconds);
            std::printf("%-42s %8.3f %9.1f %5d %7.2fx\n", file.name.c_str(), seconds,
                        median(file.name, &bench::Measured::peakMiB),
                        runs[file.name].front().status,
                        seconds / median(legal, &bench::Measured::seconds));
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() > 1 && arguments[1] == QLatin1String("--decode"))
        return Decode_Child(arguments.mid(2));
    if (arguments.size() > 1 && arguments[1] == QLatin1String("--libjpeg"))
        return Libjpeg_Child(arguments.mid(2));
    if (arguments.size() > 1 && arguments[1] == QLatin1String("--floor"))
        return Floor_Child(arguments.mid(2));
    if (arguments.size() > 3 && arguments[1] == QLatin1String("--hostile"))
        return Hostile_Child(arguments[2], arguments[3].toInt());
    if (arguments.size() > 2 && arguments[1] == QLatin1String("--pictures")) {
        // The benchmark's 5000 x 5000 photo as PNG, JPEG and BMP, for the
        // web page's benchmark (bench/web_bench.py).
        const QImage photo = bench::Photo_Like();
        for (const auto& [kind, quality] : {std::pair{"png", -1}, {"jpg", 90}, {"bmp", -1}})
            if (!photo.save(QDir(arguments[2]).filePath(QStringLiteral("photo.") + kind), nullptr,
                            quality))
                return 1;
        return 0;
    }
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const QString convert = QStringLiteral(GRIDMOSA_CONVERT);
    const QString self = QCoreApplication::applicationFilePath();

    QTemporaryDir folder;
    std::printf("making pictures in %s\n", qPrintable(folder.path()));
    const QImage photo = bench::Photo_Like();
    const std::vector<std::pair<const char*, int>> kinds = {{"png", -1}, {"jpg", 90}, {"bmp", -1}};
    for (const auto& [kind, quality] : kinds)
        photo.save(folder.filePath(QStringLiteral("photo.") + kind), nullptr, quality);
    bench::Save_Gif(photo, folder.filePath(QStringLiteral("photo.gif")));
    // The photo as a sprite: its alpha channel transparent round a disc.
    QImage cutOut = photo.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < cutOut.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(cutOut.scanLine(y));
        for (int x = 0; x < cutOut.width(); ++x) {
            const qint64 dx = x - cutOut.width() / 2, dy = y - cutOut.height() / 2;
            if (dx * dx + dy * dy > qint64(cutOut.width()) * cutOut.width() / 5)
                line[x] &= 0x00FFFFFF;
        }
    }
    const QString alphaPng = folder.filePath(QStringLiteral("cut-out.png"));
    cutOut.save(alphaPng, "PNG");
    bench::Make_Hostile_Files(folder.path());
    QDir(folder.path()).mkdir("sprites");
    QStringList sprites;
    for (int i = 0; i < 1000; ++i) {
        sprites << folder.filePath(
            QStringLiteral("sprites/sprite%1.png").arg(i, 4, 10, QLatin1Char('0')));
        Sprite(i).save(sprites.back(), "PNG");
    }

    auto remove_maps = [](const QStringList& pictures, const QString& ending) {
        for (const QString& picture : pictures)
            QFile::remove(picture.chopped(4) + ending);
    };
    std::map<std::string, std::vector<double>> times;
    auto measure = [&](const std::string& name, const QStringList& pictures) {
        times["decode " + name].push_back(
            Process_Seconds(self, QStringList{"--decode"} + pictures));
        remove_maps(pictures, QStringLiteral(".floor.map"));
        times["floor new " + name].push_back(
            Process_Seconds(self, QStringList{"--floor"} + pictures));
        times["floor replacing " + name].push_back(
            Process_Seconds(self, QStringList{"--floor"} + pictures));
        remove_maps(pictures, QStringLiteral(".map"));
        times["new maps " + name].push_back(Process_Seconds(convert, QStringList{"-q"} + pictures));
        times["replacing " + name].push_back(
            Process_Seconds(convert, QStringList{"-q"} + pictures));
        if (name == "jpg")
            times["libjpeg-turbo's bare decode jpg"].push_back(
                Process_Seconds(self, QStringList{"--libjpeg"} + pictures));
        if (name == "png") {
            // --dither against the plain conversion, both replacing the map.
            times["dithered png"].push_back(
                Process_Seconds(convert, QStringList{"-q", "--dither"} + pictures));
            times["plain png"].push_back(Process_Seconds(convert, QStringList{"-q"} + pictures));
            // Fitted to the board's screen: the whole picture is decoded
            // (not streamed), then shrunk; the map is small.
            times["fitted png (area)"].push_back(
                Process_Seconds(convert, QStringList{"-q", "--fit", "480x272"} + pictures));
            times["fitted png (nearest)"].push_back(Process_Seconds(
                convert,
                QStringList{"-q", "--fit", "480x272", "--fit-filter", "nearest"} + pictures));
            times["fitted png (area, dithered)"].push_back(Process_Seconds(
                convert, QStringList{"-q", "--fit", "480x272", "--dither"} + pictures));
        }
    };
    for (int rep = 0; rep < repetitions; ++rep) {
        for (const auto& [kind, quality] : kinds)
            measure(kind, {folder.filePath(QStringLiteral("photo.") + kind)});
        measure("1000 sprites", sprites);
        // The picture's own transparency as the key against the usual key,
        // on a photo with an alpha channel, both replacing the map.
        times["cut-out png, -k alpha"].push_back(
            Process_Seconds(convert, QStringList{"-q", "-k", "alpha", alphaPng}));
        times["cut-out png"].push_back(Process_Seconds(convert, QStringList{"-q", alphaPng}));
    }

    std::printf("\n%-30s %10s %10s\n", "whole process (median)", "seconds", "ratio");
    std::printf("(decode: Qt's bare decode; floor: the same decoders and a bare durable write)\n");
    auto row = [&](const std::string& step, const std::string& floor) {
        const double median = bench::Median(times[step]);
        std::printf("%-30s %10.3f %9.2fx  (of %s)\n", step.c_str(), median,
                    median / bench::Median(times[floor]), floor.c_str());
    };
    std::vector<std::string> names;
    for (const auto& [kind, quality] : kinds)
        names.push_back(kind);
    names.push_back("1000 sprites");
    for (const std::string& name : names) {
        std::printf("%-30s %10.3f\n", ("decode " + name).c_str(),
                    bench::Median(times["decode " + name]));
        std::printf("%-30s %10.3f\n", ("floor new " + name).c_str(),
                    bench::Median(times["floor new " + name]));
        std::printf("%-30s %10.3f\n", ("floor replacing " + name).c_str(),
                    bench::Median(times["floor replacing " + name]));
        row("new maps " + name, "decode " + name);
        row("new maps " + name, "floor new " + name);
        row("replacing " + name, "decode " + name);
        row("replacing " + name, "floor replacing " + name);
    }
    std::printf("%-30s %10.3f\n", "libjpeg-turbo's bare decode jpg",
                bench::Median(times["libjpeg-turbo's bare decode jpg"]));
    row("new maps jpg", "libjpeg-turbo's bare decode jpg");
    row("dithered png", "plain png");
    row("fitted png (area)", "plain png");
    row("fitted png (nearest)", "plain png");
    row("fitted png (area, dithered)", "plain png");
    row("cut-out png, -k alpha", "cut-out png");
    std::printf("converted sprites per second: %.0f new, %.0f replacing\n",
                1000 / bench::Median(times["new maps 1000 sprites"]),
                1000 / bench::Median(times["replacing 1000 sprites"]));

    // From a process of its own that holds no picture: a program started
    // from a process counts that process's peak memory as its own start.
    std::fflush(stdout);
    QProcess hostileRun;
    hostileRun.setProcessChannelMode(QProcess::ForwardedChannels);
    hostileRun.start(self, {"--hostile", folder.path(), QString::number(repetitions)});
    hostileRun.waitForFinished(-1);
    std::printf("%d repetitions\n", repetitions);
    return 0;
}
