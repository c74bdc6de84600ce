// Times gridmosa-convert as a whole process against a whole process that only
// decodes the same files with Qt: the 5000 x 5000 PNG, JPEG and BMP one at a
// time, and a batch of 1,000 generated 64 x 64 PNG sprites in one run.
// Each conversion is timed twice: writing new maps (the maps are removed
// before, untimed) and replacing the maps the previous run wrote, which also
// pays for the file system freeing the old maps.
//
//   gridmosa_convert_bench [repetitions]
//
// Runs alternate within each repetition; each figure is the median.

#include "BenchCommon.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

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
                inside ? qRgb((index * 37 + x * 3) & 0xFF, (index * 11 + y * 4) & 0xFF, (x * y) & 0xFF) : 0;
        }
    return sprite;
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() > 1 && arguments[1] == QLatin1String("--decode"))
        return Decode_Child(arguments.mid(2));
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const QString convert = QStringLiteral(GRIDMOSA_CONVERT);
    const QString self = QCoreApplication::applicationFilePath();

    QTemporaryDir folder;
    std::printf("making pictures in %s\n", qPrintable(folder.path()));
    const QImage photo = bench::Photo_Like();
    const std::vector<std::pair<const char*, int>> kinds = {{"png", -1}, {"jpg", 90}, {"bmp", -1}};
    for (const auto& [kind, quality] : kinds)
        photo.save(folder.filePath(QStringLiteral("photo.") + kind), nullptr, quality);
    QDir(folder.path()).mkdir("sprites");
    QStringList sprites;
    for (int i = 0; i < 1000; ++i) {
        sprites << folder.filePath(QStringLiteral("sprites/sprite%1.png").arg(i, 4, 10, QLatin1Char('0')));
        Sprite(i).save(sprites.back(), "PNG");
    }

    auto remove_maps = [](const QStringList& pictures) {
        for (const QString& picture : pictures)
            QFile::remove(picture.chopped(4) + QStringLiteral(".map"));
    };
    std::map<std::string, std::vector<double>> times;
    auto measure = [&](const std::string& name, const QStringList& pictures) {
        times["decode " + name].push_back(Process_Seconds(self, QStringList{"--decode"} + pictures));
        remove_maps(pictures);
        times["new maps " + name].push_back(Process_Seconds(convert, QStringList{"-q"} + pictures));
        times["replacing " + name].push_back(Process_Seconds(convert, QStringList{"-q"} + pictures));
    };
    for (int rep = 0; rep < repetitions; ++rep) {
        for (const auto& [kind, quality] : kinds)
            measure(kind, {folder.filePath(QStringLiteral("photo.") + kind)});
        measure("1000 sprites", sprites);
    }

    std::printf("\n%-24s %10s %10s\n", "whole process (median)", "seconds", "ratio");
    auto row = [&](const std::string& step, const std::string& floor) {
        const double median = bench::Median(times[step]);
        std::printf("%-24s %10.3f %9.2fx  (of %s)\n", step.c_str(), median,
                    median / bench::Median(times[floor]), floor.c_str());
    };
    std::vector<std::string> names;
    for (const auto& [kind, quality] : kinds)
        names.push_back(kind);
    names.push_back("1000 sprites");
    for (const std::string& name : names) {
        std::printf("%-24s %10.3f\n", ("decode " + name).c_str(), bench::Median(times["decode " + name]));
        row("new maps " + name, "decode " + name);
        row("replacing " + name, "decode " + name);
    }
    std::printf("converted sprites per second: %.0f new, %.0f replacing\n",
                1000 / bench::Median(times["new maps 1000 sprites"]),
                1000 / bench::Median(times["replacing 1000 sprites"]));
    std::printf("%d repetitions\n", repetitions);
    return 0;
}
