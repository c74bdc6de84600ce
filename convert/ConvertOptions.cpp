#include "ConvertOptions.h"

namespace {

// The value of an option given as "-k VALUE", "--key VALUE", "--key=VALUE" or "-kVALUE".
bool Take_Value(const QStringList& arguments, qsizetype& at, const QString& shortName,
                const QString& longName, QString& value, QString& error, bool& matched)
{
    const QString& argument = arguments[at];
    matched = false;
    if (argument == shortName || argument == longName) {
        matched = true;
        if (at + 1 >= arguments.size()) {
            error = QStringLiteral("option %1 needs a value").arg(argument);
            return false;
        }
        value = arguments[++at];
        return true;
    }
    if (argument.startsWith(longName + u'=')) {
        matched = true;
        value = argument.mid(longName.size() + 1);
        return true;
    }
    if (argument.startsWith(shortName) && argument.size() > shortName.size() &&
        !argument.startsWith(u"--")) {
        matched = true;
        value = argument.mid(shortName.size());
        return true;
    }
    return true;
}

}  // namespace

std::optional<ConvertOptions> Parse_Options(const QStringList& arguments, QString& error)
{
    ConvertOptions options;
    bool filesOnly = false;
    int modes = 0;
    for (qsizetype at = 0; at < arguments.size(); ++at) {
        const QString& argument = arguments[at];
        if (filesOnly || argument == u"-" || !argument.startsWith(u'-')) {
            options.Files << argument;
            continue;
        }
        if (argument == u"--") {
            filesOnly = true;
            continue;
        }
        if (argument == u"-h" || argument == u"--help") {
            options.Mode = ConvertMode::Help;
            return options;
        }
        if (argument == u"--version") {
            options.Mode = ConvertMode::Version;
            return options;
        }
        if (argument == u"--show" || argument == u"--png") {
            options.Mode = argument == u"--show" ? ConvertMode::Show : ConvertMode::Preview;
            ++modes;
            continue;
        }
        if (argument == u"--check" || argument == u"--force" || argument == u"-q" ||
            argument == u"--quiet") {
            (argument == u"--check"   ? options.Check
             : argument == u"--force" ? options.Force
                                      : options.Quiet) = true;
            continue;
        }
        bool matched = false;
        QString value;
        if (!Take_Value(arguments, at, QStringLiteral("-k"), QStringLiteral("--key"), value, error,
                        matched))
            return std::nullopt;
        if (matched) {
            options.Key = value;
            continue;
        }
        if (!Take_Value(arguments, at, QStringLiteral("-o"), QStringLiteral("--output"), value,
                        error, matched))
            return std::nullopt;
        if (matched) {
            options.Output = value;
            continue;
        }
        error = QStringLiteral("unknown option %1").arg(argument);
        return std::nullopt;
    }
    if (modes > 1) {
        error = QStringLiteral("--show and --png cannot be used together");
        return std::nullopt;
    }
    if (options.Files.isEmpty()) {
        error = options.Mode == ConvertMode::Convert ? QStringLiteral("no picture given")
                                                     : QStringLiteral("no map given");
        return std::nullopt;
    }
    return options;
}

QString Usage_Text()
{
    return QStringLiteral(
        "Usage: gridmosa-convert [options] PICTURE...\n"
        "       gridmosa-convert --show MAP...\n"
        "       gridmosa-convert --png [-o PATH] [--force] MAP...\n"
        "\n"
        "Converts pictures (BMP, JPEG, PNG, GIF; at most 5000 x 5000 pixels) into\n"
        "MMBasic map files exactly as the Gridmosa window's Load Image and Save ARGB do:\n"
        "each map is written beside its picture, the extension replaced by .map.\n"
        "\n"
        "Options:\n"
        "  -k, --key KEY      the transparent colour: #RRGGBB (or RRGGBB), reduced to\n"
        "                     RGB565 as a picked colour is; @X,Y, the colour of pixel\n"
        "                     (X, Y) of each picture; none, no pixel transparent.\n"
        "                     Default: black.\n"
        "  -o, --output PATH  the map's path for one picture; a folder for several\n"
        "                     (created if missing). With --png, the preview's path or folder.\n"
        "      --check        read each written map back and compare it with what was meant\n"
        "      --show         print each map's size, key and number of transparent pixels\n"
        "      --png          write a preview NAME.preview.png beside each map: the\n"
        "                     colours the window shows, transparent pixels see-through\n"
        "      --force        let --png replace an existing preview\n"
        "  -q, --quiet        print no results and no progress, only errors\n"
        "  -h, --help         show this help\n"
        "      --version      show the version\n"
        "  --                 end of options: every later argument is a file\n"
        "\n"
        "Exit status: 0 when every file succeeded, 1 when any failed, 2 for a usage error.\n");
}
