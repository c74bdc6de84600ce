// Times Load Image (with its progress in the status bar), Save ARGB and Load
// ARGB of 5000 x 5000 pictures as the window runs them (headless, without the
// window's paint and the save's pause; the save includes its flushes to the
// disk) against Qt's bare decode of the same pictures, and reports peak
// memory; then the redraw of a full view of the display at several zooms.
//
//   gridmosa_bench [repetitions]
//
// Steps are interleaved within each repetition so that drift of the machine
// cancels out in the ratios; each figure is the median over the repetitions.

#include "DisplayZoom.h"
#include "FilePath.h"
#include "ScriptedDialogs.h"
#include "FormState.h"
#include "TForm1.h"
#include "BenchCommon.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using bench::Median;
using bench::Photo_Like;
using bench::Seconds;
using bench::Side;

// Peak resident memory of this process in MiB.
double Peak_Resident_MiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

struct Window {
    ScriptedDialogs dialogs;
    TForm1 form{dialogs};
    Window()
    {
        form.Set_Pause([](int) {});
    }

    void Click(QPushButton* button, const QString& answer)
    {
        dialogs.Answers.push_back(To_Path(answer));
        button->click();
        Check();
    }
    void Check()
    {
        if (!dialogs.Errors.empty() || !dialogs.Messages.empty()) {
            for (const std::string& text : dialogs.Errors)
                std::fprintf(stderr, "the window refused: %s\n", text.c_str());
            for (const std::string& text : dialogs.Messages)
                std::fprintf(stderr, "the window said: %s\n", text.c_str());
            std::exit(1);
        }
    }
};

// Child modes for the peak memory: decode only, or Load Image then Save ARGB.
int Peak_Child(const QString& mode, const QString& picture)
{
    if (mode == "--peak-decode") {
        const QImage image(picture);
        if (image.isNull())
            return 1;
    } else {
        Window window;
        window.Click(window.form.ButtLoad, picture);
        window.form.ButtSaveargb->click();
        window.Check();
    }
    std::printf("%.1f\n", Peak_Resident_MiB());
    return 0;
}

double Child_Peak(const QString& mode, const QString& picture)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {mode, picture});
    child.waitForFinished(-1);
    return child.readAllStandardOutput().trimmed().toDouble();
}

void Bare_Write_Read(const QString& path, std::vector<double>& writes,
                     std::vector<double>& syncedWrites, std::vector<double>& reads)
{
    std::vector<char> buffer(4 + std::size_t(2) * Side * Side, 0x5A);
    QFile::remove(path);
    writes.push_back(Seconds([&] {
        std::ofstream out(path.toStdString(), std::ios::binary);
        out.write(buffer.data(), std::streamsize(buffer.size()));
    }));
    QFile::remove(path);
    syncedWrites.push_back(Seconds([&] {
        const int fd = ::open(path.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::write(fd, buffer.data(), buffer.size()) != ssize_t(buffer.size()) ||
            ::fsync(fd) != 0)
            std::exit(1);
        ::close(fd);
    }));
    reads.push_back(Seconds([&] {
        std::ifstream in(path.toStdString(), std::ios::binary);
        in.read(buffer.data(), std::streamsize(buffer.size()));
    }));
}

}  // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc == 3)
        return Peak_Child(argv[1], argv[2]);
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    QTemporaryDir folder;
    std::printf("making 5000 x 5000 pictures in %s\n", qPrintable(folder.path()));
    const QImage photo = Photo_Like();
    const std::vector<std::pair<const char*, int>> kinds = {{"png", -1}, {"jpg", 90}, {"bmp", -1}};
    for (const auto& [kind, quality] : kinds)
        photo.save(folder.filePath(QStringLiteral("photo.") + kind), nullptr, quality);

    Window window;
    std::map<std::string, std::vector<double>> times;
    const QString map = folder.filePath("photo.map");
    for (int rep = 0; rep < repetitions; ++rep) {
        for (const auto& [kind, quality] : kinds) {
            const QString picture = folder.filePath(QStringLiteral("photo.") + kind);
            times[std::string("decode ") + kind].push_back(Seconds([&] {
                const QImage image(picture);
                if (image.isNull())
                    std::exit(1);
            }));
            times[std::string("load image ") + kind].push_back(
                Seconds([&] { window.Click(window.form.ButtLoad, picture); }));
        }
        // The PNG was loaded first in this repetition's order; load it again to save it.
        window.Click(window.form.ButtLoad, folder.filePath("photo.png"));
        QFile::remove(map);
        times["save argb"].push_back(Seconds([&] {
            window.form.ButtSaveargb->click();
            window.Check();
        }));
        times["load argb"].push_back(Seconds([&] { window.Click(window.form.ButtLoadargb, map); }));
        Bare_Write_Read(folder.filePath("bare.bin"), times["bare write 50 MB"],
                        times["bare write+fsync 50 MB"], times["bare read 50 MB"]);
    }

    std::printf("\n%-22s %10s %10s\n", "step (median)", "seconds", "ratio");
    auto row = [&](const std::string& step, const std::string& floor) {
        const double median = Median(times[step]);
        std::printf("%-22s %10.3f %9.2fx  (of %s)\n", step.c_str(), median,
                    median / Median(times[floor]), floor.c_str());
    };
    for (const auto& [kind, quality] : kinds) {
        std::printf("%-22s %10.3f\n", (std::string("decode ") + kind).c_str(),
                    Median(times[std::string("decode ") + kind]));
        row(std::string("load image ") + kind, std::string("decode ") + kind);
    }
    row("save argb", "decode png");
    row("load argb", "decode png");
    row("bare write 50 MB", "decode png");
    row("bare write+fsync 50 MB", "decode png");
    row("bare read 50 MB", "decode png");

    // One full view (the scroll box's 749 x 470) of the 5000 x 5000 display,
    // painted as the window paints it at each zoom, with and without the key
    // made visible; against a copy of the same screen pixels at 1:1.
    window.Click(window.form.ButtLoad, folder.filePath("photo.png"));
    FormCommands& commands = window.form.Commands;
    std::vector<std::uint32_t> view(std::size_t(749) * 470);
    constexpr int Frames = 20;
    std::map<std::string, std::vector<double>> redraws;
    for (int rep = 0; rep < repetitions; ++rep) {
        redraws["copy 1:1"].push_back(Seconds([&] {
                                          for (int frame = 0; frame < Frames; ++frame)
                                              for (int y = 0; y < 470; ++y)
                                                  if (const std::uint32_t* row =
                                                          commands.ImgPix.Row(y))
                                                      std::copy_n(row, 749, view.data() + y * 749);
                                      }) /
                                      Frames);
        for (const Zoom zoom : {Zoom{1, 16}, Zoom{1, 8}, Zoom{1, 1}, Zoom{4, 1}, Zoom{32, 1}})
            for (const bool key : {false, true}) {
                commands.View.DisplayZoom = zoom;
                commands.ShowTransparent = key;
                redraws["render " + zoom.Percent() + (key ? " key" : "")].push_back(
                    Seconds([&] {
                        for (int frame = 0; frame < Frames; ++frame)
                            commands.View.Render(0, 0, 749, 470, view.data(), 749);
                    }) /
                    Frames);
            }
    }
    commands.View.DisplayZoom = {};
    commands.ShowTransparent = false;
    std::printf("\n%-22s %10s %10s\n", "view redraw (median)", "ms", "ratio");
    const double copy = Median(redraws["copy 1:1"]);
    for (const auto& [name, seconds] : redraws)
        std::printf("%-22s %10.2f %9.2fx  (of copy 1:1)\n", name.c_str(), Median(seconds) * 1000,
                    Median(seconds) / copy);

    const QString png = folder.filePath("photo.png");
    const double decodePeak = Child_Peak("--peak-decode", png);
    const double loadPeak = Child_Peak("--peak-load", png);
    std::printf("\npeak resident memory: decode only %.0f MiB, load image + save argb %.0f MiB"
                " (%.2fx)\n",
                decodePeak, loadPeak, loadPeak / decodePeak);
    std::printf("%d repetitions\n", repetitions);
    return 0;
}
