// gridmosa-convert: pictures to MMBasic maps from the command line, and maps
// back to previews, with the window's own code for every byte it writes.

#include "ConvertOptions.h"
#include "FileJobs.h"
#include "KeyChoice.h"
#include "MapFileName.h"
#include "Progress.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <cstdio>
#include <new>

namespace {

const char Program[] = "gridmosa-convert";

void Print(std::FILE* stream, const QString& text)
{
    std::fputs(text.toUtf8().constData(), stream);
    std::fputc('\n', stream);
}

int Usage_Error(const QString& error)
{
    Print(stderr, QStringLiteral("%1: %2\nTry '%1 --help'.").arg(Program, error));
    return 2;
}

}  // namespace

int main(int argc, char* argv[])
{
    // No display is needed: the image classes work without a GUI application.
    QCoreApplication application(argc, argv);
    QString error;
    const std::optional<ConvertOptions> options = Parse_Options(application.arguments().mid(1), error);
    if (!options)
        return Usage_Error(error);
    if (options->Mode == ConvertMode::Help) {
        std::fputs(Usage_Text().toUtf8().constData(), stdout);
        return 0;
    }
    if (options->Mode == ConvertMode::Version) {
        Print(stdout, QStringLiteral("%1 2.0").arg(Program));
        return 0;
    }
    const std::optional<KeyChoice> key = Parse_Key(options->Key);
    if (!key)
        return Usage_Error(QStringLiteral("the key %1 is not #RRGGBB, RRGGBB, @X,Y or none").arg(options->Key));
    if (options->Output && options->Mode == ConvertMode::Show)
        return Usage_Error(QStringLiteral("--show writes no file; -o does not apply"));

    const bool several = options->Files.size() > 1;
    if (options->Output && several && !QDir().mkpath(*options->Output)) {
        Print(stderr, QStringLiteral("%1: %2: the folder cannot be created").arg(Program, QDir::toNativeSeparators(*options->Output)));
        return 1;
    }

    bool failed = false;
    Progress progress(int(options->Files.size()), !options->Quiet);
    auto fail = [&](const QString& file, const QString& reason) {
        progress.Clear();
        Print(stderr, QStringLiteral("%1: %2: %3").arg(Program, QDir::toNativeSeparators(file), reason));
        failed = true;
    };
    auto succeed = [&](const QString& result) {
        // --show prints even with --quiet: its output is what was asked for.
        if (!options->Quiet || options->Mode == ConvertMode::Show) {
            progress.Clear();
            Print(stdout, result);
        }
    };

    // Maps are committed in groups, so that a batch of small pictures shares
    // its flushes to the disk; a large picture makes a group of its own.
    const QDir current = QDir::current();
    QSet<QString> writtenMaps;
    const PictureSet pictures(options->Mode == ConvertMode::Convert ? options->Files : QStringList());
    std::vector<StagedMap> group;
    std::size_t groupPixels = 0;
    auto commit_group = [&] {
        std::vector<ReplacingFile*> files;
        for (const StagedMap& staged : group)
            files.push_back(staged.File.get());
        const std::vector<bool> committed = ReplacingFile::Commit_All(files);
        for (std::size_t i = 0; i < group.size(); ++i) {
            try {
                if (!committed[i])
                    throw JobFailure(QDir::toNativeSeparators(group[i].Map) + QStringLiteral(": ") +
                                     QString::fromStdString(group[i].File->Error()));
                succeed(Finish_Map(group[i], options->Check));
            } catch (const JobFailure& failure) {
                fail(group[i].Picture, failure.Reason);
            }
        }
        group.clear();
        groupPixels = 0;
    };

    for (qsizetype i = 0; i < options->Files.size(); ++i) {
        const QString& file = options->Files[i];
        progress.Show(int(i + 1), file);
        try {
            switch (options->Mode) {
            case ConvertMode::Show:
                succeed(Show_Map(file));
                break;
            case ConvertMode::Preview:
                succeed(Preview_Map(file, Output_Path(Preview_Name_For(file), options->Output, several),
                                    options->Force));
                break;
            default: {
                const QString map = Output_Path(Map_File_Name_For(file), options->Output, several);
                // Two pictures of one name (tile.png, tile.gif) would share a map.
                const QString written = QDir::cleanPath(current.absoluteFilePath(map));
                if (writtenMaps.contains(written))
                    throw JobFailure(QStringLiteral("its map %1 was already written for another picture")
                                         .arg(QDir::toNativeSeparators(map)));
                group.push_back(Stage_Picture(file, map, *key, options->Check, pictures));
                writtenMaps.insert(written);
                groupPixels += std::size_t(group.back().Width) * group.back().Height;
                if (group.size() >= 64 || groupPixels >= 4'000'000)
                    commit_group();
                break;
            }
            }
        } catch (const JobFailure& failure) {
            fail(file, failure.Reason);
        } catch (const std::bad_alloc&) {
            fail(file, QStringLiteral("not enough memory"));
        }
    }
    commit_group();
    return failed ? 1 : 0;
}
