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
    QSet<QString> writtenMaps;
    Progress progress(int(options->Files.size()), !options->Quiet);
    for (qsizetype i = 0; i < options->Files.size(); ++i) {
        const QString& file = options->Files[i];
        progress.Show(int(i + 1), file);
        QString result;
        try {
            switch (options->Mode) {
            case ConvertMode::Show:
                result = Show_Map(file);
                break;
            case ConvertMode::Preview:
                result = Preview_Map(file, Output_Path(Preview_Name_For(file), options->Output, several),
                                     options->Force);
                break;
            default: {
                const QString map = Output_Path(Map_File_Name_For(file), options->Output, several);
                // Two pictures of one name (tile.png, tile.gif) would share a map.
                const QString written = QFileInfo(map).absoluteFilePath();
                if (writtenMaps.contains(written))
                    throw JobFailure(QStringLiteral("its map %1 was already written for another picture")
                                         .arg(QDir::toNativeSeparators(map)));
                result = Convert_Picture(file, map, *key, options->Check, options->Files);
                writtenMaps.insert(written);
                break;
            }
            }
        } catch (const JobFailure& failure) {
            progress.Clear();
            Print(stderr, QStringLiteral("%1: %2: %3").arg(Program, QDir::toNativeSeparators(file), failure.Reason));
            failed = true;
            continue;
        } catch (const std::bad_alloc&) {
            progress.Clear();
            Print(stderr, QStringLiteral("%1: %2: not enough memory").arg(Program, QDir::toNativeSeparators(file)));
            failed = true;
            continue;
        }
        // --show prints even with --quiet: its output is what was asked for.
        if (!options->Quiet || options->Mode == ConvertMode::Show) {
            progress.Clear();
            Print(stdout, result);
        }
    }
    return failed ? 1 : 0;
}
