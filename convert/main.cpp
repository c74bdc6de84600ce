// gridmosa-convert: pictures to MMBasic maps from the command line, and maps
// back to previews, with the window's own code for every byte it writes.

#include "ConvertOptions.h"
#include "ConvertRun.h"
#include "KeyChoice.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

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
    const std::optional<ConvertOptions> options =
        Parse_Options(application.arguments().mid(1), error);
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
        return Usage_Error(
            QStringLiteral("the key %1 is not #RRGGBB, RRGGBB, @X,Y or none").arg(options->Key));
    if (options->Output && options->Mode == ConvertMode::Show)
        return Usage_Error(QStringLiteral("--show writes no file; -o does not apply"));

    const bool several = options->Files.size() > 1;
    if (options->Output && several && !QDir().mkpath(*options->Output)) {
        Print(stderr, QStringLiteral("%1: %2: the folder cannot be created")
                          .arg(Program, QDir::toNativeSeparators(*options->Output)));
        return 1;
    }

    ConvertRun run(*options, *key);
    return run.Run() ? 0 : 1;
}
