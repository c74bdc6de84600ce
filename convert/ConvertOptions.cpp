#include "ConvertOptions.h"

#include "PathText.h"

namespace {

bool Starts_With(const std::string& text, const std::string& start)
{
    return text.compare(0, start.size(), start) == 0;
}

// The value of an option given as "-k VALUE", "--key VALUE", "--key=VALUE" or "-kVALUE".
bool Take_Value(const std::vector<std::string>& arguments, std::size_t& at,
                const std::string& shortName, const std::string& longName, std::string& value,
                std::string& error, bool& matched)
{
    const std::string& argument = arguments[at];
    matched = false;
    if (argument == shortName || argument == longName) {
        matched = true;
        if (at + 1 >= arguments.size()) {
            error = "option " + argument + " needs a value";
            return false;
        }
        value = arguments[++at];
        return true;
    }
    if (Starts_With(argument, longName + '=')) {
        matched = true;
        value = argument.substr(longName.size() + 1);
        return true;
    }
    if (Starts_With(argument, shortName) && argument.size() > shortName.size() &&
        !Starts_With(argument, "--")) {
        matched = true;
        value = argument.substr(shortName.size());
        return true;
    }
    return true;
}

}  // namespace

std::optional<ConvertOptions> Parse_Options(const std::vector<std::string>& arguments,
                                            std::string& error)
{
    ConvertOptions options;
    bool filesOnly = false;
    int modes = 0;
    for (std::size_t at = 0; at < arguments.size(); ++at) {
        const std::string& argument = arguments[at];
        if (filesOnly || argument == "-" || !Starts_With(argument, "-")) {
            options.Files.push_back(Path_From_Argument(argument));
            continue;
        }
        if (argument == "--") {
            filesOnly = true;
            continue;
        }
        if (argument == "-h" || argument == "--help") {
            options.Mode = ConvertMode::Help;
            return options;
        }
        if (argument == "--version") {
            options.Mode = ConvertMode::Version;
            return options;
        }
        if (argument == "--show" || argument == "--png") {
            options.Mode = argument == "--show" ? ConvertMode::Show : ConvertMode::Preview;
            ++modes;
            continue;
        }
        if (argument == "--check" || argument == "--dither" || argument == "--force" ||
            argument == "-q" || argument == "--quiet") {
            (argument == "--check"    ? options.Check
             : argument == "--dither" ? options.Dither
             : argument == "--force"  ? options.Force
                                      : options.Quiet) = true;
            continue;
        }
        bool matched = false;
        std::string value;
        if (!Take_Value(arguments, at, "-k", "--key", value, error, matched))
            return std::nullopt;
        if (matched) {
            options.Key = value;
            continue;
        }
        if (!Take_Value(arguments, at, "-o", "--output", value, error, matched))
            return std::nullopt;
        if (matched) {
            options.Output = Path_From_Argument(value);
            continue;
        }
        error = "unknown option " + argument;
        return std::nullopt;
    }
    if (modes > 1) {
        error = "--show and --png cannot be used together";
        return std::nullopt;
    }
    if (options.Files.empty()) {
        error = options.Mode == ConvertMode::Convert ? "no picture given" : "no map given";
        return std::nullopt;
    }
    return options;
}

const char* Usage_Text()
{
    return ("Usage: gridmosa-convert [options] PICTURE...\n"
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
            "                     (X, Y) of each picture; none, no pixel transparent\n"
            "                     (every pixel opaque, whatever colours the picture holds).\n"
            "                     Default: black.\n"
            "  -o, --output PATH  the map's path for one picture; a folder for several\n"
            "                     (created if missing). With --png, the preview's path or folder.\n"
            "      --dither       spread each pixel's rounding error onto its neighbours\n"
            "                     (error diffusion), so that photographs and gradients keep\n"
            "                     their shades without bands; the transparent colour stays\n"
            "                     exact. Default: plain reduction, as the window does.\n"
            "      --check        read each written map back and compare it with what was meant\n"
            "      --show         print each map's size, key, number of transparent pixels\n"
            "                     and number of colours\n"
            "      --png          write a preview NAME.preview.png beside each map: the\n"
            "                     colours the window shows, transparent pixels see-through\n"
            "      --force        let --png replace an existing preview\n"
            "  -q, --quiet        print no results and no progress, only errors (--show\n"
            "                     still prints what it shows: that is its result)\n"
            "  -h, --help         show this help\n"
            "      --version      show the version\n"
            "  --                 end of options: every later argument is a file\n"
            "\n"
            "Results go to standard output, errors to standard error, in the order the\n"
            "files were given. Exit status: 0 when every file succeeded, 1 when any failed\n"
            "(or standard output could not be written), 2 for a usage error, 128 + N when\n"
            "signal N (Ctrl-C, a kill) stopped the run: maps written by then are kept,\n"
            "the others are not written.\n");
}
