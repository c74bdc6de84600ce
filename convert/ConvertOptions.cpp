#include "ConvertOptions.h"

#include "PathText.h"

#include <getopt.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

enum LongOnly : int {
    FilesFromOption = 250,
    FitOption,
    FitFilterOption,
    TilesOption,
    CheckOption = 256,
    DitherOption,
    ForceOption,
    ShowOption,
    PngOption,
    VersionOption,
    FramesOption
};

const option LongOptions[] = {
    {"key", required_argument, nullptr, 'k'},
    {"output", required_argument, nullptr, 'o'},
    {"quiet", no_argument, nullptr, 'q'},
    {"help", no_argument, nullptr, 'h'},
    {"check", no_argument, nullptr, CheckOption},
    {"dither", no_argument, nullptr, DitherOption},
    {"force", no_argument, nullptr, ForceOption},
    {"show", no_argument, nullptr, ShowOption},
    {"png", no_argument, nullptr, PngOption},
    {"version", no_argument, nullptr, VersionOption},
    {"files-from", required_argument, nullptr, FilesFromOption},
    {"null", no_argument, nullptr, '0'},
    {"fit", required_argument, nullptr, FitOption},
    {"fit-filter", required_argument, nullptr, FitFilterOption},
    {"frames", no_argument, nullptr, FramesOption},
    {"tiles", required_argument, nullptr, TilesOption},
    {nullptr, 0, nullptr, 0},
};

// How the option that getopt_long stopped at was written: "--name" for a long
// one (without any "=value"), "-x" for a short one.
std::string Written(const std::vector<char*>& argv, int index, int shortOption, bool missingValue)
{
    const std::string last = index > 0 ? argv[std::size_t(index) - 1] : "";
    const bool longOne = last.compare(0, 2, "--") == 0;
    if (shortOption > 0 && shortOption < 128 && !(missingValue && longOne))
        return std::string("-") + char(shortOption);
    return last.substr(0, last.find('='));
}

// Whether the option getopt_long stopped at is a long one that takes no value,
// written with one ("--check=yes", or a prefix that names it alone).
bool Value_Given_To_Switch(const std::vector<char*>& argv, int index)
{
    const std::string last = index > 0 ? argv[std::size_t(index) - 1] : "";
    const std::size_t equals = last.find('=');
    if (last.compare(0, 2, "--") != 0 || equals == std::string::npos)
        return false;
    const std::string name = last.substr(2, equals - 2);
    const option* named = nullptr;
    int prefixed = 0;
    for (const option* known = LongOptions; known->name; ++known) {
        if (name == known->name) {
            named = known;
            prefixed = 1;
            break;
        }
        if (std::string_view(known->name).substr(0, name.size()) == name) {
            named = known;
            ++prefixed;
        }
    }
    return prefixed == 1 && named->has_arg == no_argument;
}

// Options that would be ignored in the mode given are usage errors.
std::string Conflict(const ConvertOptions& options, bool filterGiven)
{
    const bool converting = options.Mode == ConvertMode::Convert;
    if (!converting && options.Fit)
        return "--fit scales pictures; it does not apply to --show or --png";
    if (filterGiven && !options.Fit)
        return "--fit-filter chooses how --fit scales; it does not apply without --fit";
    if (!converting && options.Dither)
        return "--dither converts pictures; it does not apply to --show or --png";
    if (!converting && options.Check)
        return "--check checks the maps it writes; it does not apply to --show or --png";
    if (!converting && (options.Frames || options.Tiles))
        return std::string(options.Frames ? "--frames" : "--tiles") +
               " makes maps of pictures; it does not apply to --show or --png";
    if (options.Frames && options.Tiles)
        return "--frames and --tiles cannot be used together";
    if (!converting && options.KeyGiven)
        return "-k chooses the key of the maps it writes; it does not apply to --show or --png";
    if (options.Mode == ConvertMode::Show && options.Output)
        return "--show writes no file; -o does not apply";
    if (options.Force && options.Mode != ConvertMode::Preview)
        return "--force lets --png replace a preview; it does not apply without --png";
    if (options.NulSeparated && options.FilesFrom.empty())
        return "-0 reads the --files-from list; it does not apply without --files-from";
    return "";
}

// A file by its UTF-8 name, on Windows too.
std::FILE* Open_For_Reading(const std::string& name)
{
#ifdef _WIN32
    return _wfopen(Path_From_Argument(name).c_str(), L"rb");
#else
    return std::fopen(name.c_str(), "rb");
#endif
}

}  // namespace

std::optional<ConvertOptions> Parse_Options(const std::vector<std::string>& arguments,
                                            std::string& error)
{
    // getopt_long's conventions: clustered short options (-qk none), values
    // joined or apart (-kFF00FF, --key=none, --key none), options anywhere
    // before "--", which ends them. It reorders its copy of the arguments.
    std::vector<std::string> words = {"gridmosa-convert"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const int argc = int(words.size());

    ConvertOptions options;
    bool filterGiven = false, show = false, png = false;
    opterr = 0;  // its own messages never reach standard error
    optind = 0;  // a fresh start, as for a new process
    for (;;) {
        const int option = getopt_long(argc, argv.data(), ":k:o:qh0", LongOptions, nullptr);
        if (option == -1)
            break;
        switch (option) {
        case 'k':
            options.Key = optarg;
            options.KeyGiven = true;
            break;
        case 'o':
            options.Output = Path_From_Argument(optarg);
            break;
        case 'q':
            options.Quiet = true;
            break;
        case 'h':
            options.Mode = ConvertMode::Help;
            return options;
        case VersionOption:
            options.Mode = ConvertMode::Version;
            return options;
        case CheckOption:
            options.Check = true;
            break;
        case FilesFromOption:
            options.FilesFrom.push_back(optarg);
            break;
        case '0':
            options.NulSeparated = true;
            break;
        case FitOption:
            options.Fit = Parse_Fit_Size(optarg);
            if (!options.Fit) {
                error = "--fit " + std::string(optarg) +
                        " is not a size WxH of 1 to 5000 pixels a side (480x272, say)";
                return std::nullopt;
            }
            break;
        case FitFilterOption:
            filterGiven = true;
            if (std::strcmp(optarg, "area") == 0) {
                options.Filter = FitFilter::Area;
            } else if (std::strcmp(optarg, "nearest") == 0) {
                options.Filter = FitFilter::Nearest;
            } else {
                error = "--fit-filter " + std::string(optarg) + " is not area or nearest";
                return std::nullopt;
            }
            break;
        case DitherOption:
            options.Dither = true;
            break;
        case FramesOption:
            options.Frames = true;
            break;
        case TilesOption:
            options.Tiles = Parse_Tile_Grid(optarg);
            if (!options.Tiles) {
                error = "--tiles " + std::string(optarg) +
                        " is not a tile size WxH, WxH+SPACING or WxH+SPACING+MARGIN (16x16+1+2, "
                        "say)";
                return std::nullopt;
            }
            break;
        case ForceOption:
            options.Force = true;
            break;
        case ShowOption:
            show = true;
            break;
        case PngOption:
            png = true;
            break;
        case ':':
            // MinGW-w64's getopt_long (BSD's) gives ':' also for a value
            // given to a long option that takes none (--check=yes).
            if (Value_Given_To_Switch(argv, optind)) {
                error = "option " + Written(argv, optind, 0, false) + " takes no value";
                return std::nullopt;
            }
            error = "option " + Written(argv, optind, optopt, true) + " needs a value";
            return std::nullopt;
        default:  // '?': unknown, or a value given to an option that takes none
            error = optopt >= CheckOption || optopt == 'q' || optopt == 'h' || optopt == '0'
                        ? "option " + Written(argv, optind, 0, false) + " takes no value"
                        : "unknown option " + Written(argv, optind, optopt, false);
            return std::nullopt;
        }
    }
    for (int at = optind; at < argc; ++at)
        options.Files.push_back(Path_From_Argument(argv[std::size_t(at)]));
    if (show && png) {
        error = "--show and --png cannot be used together";
        return std::nullopt;
    }
    options.Mode = show ? ConvertMode::Show : png ? ConvertMode::Preview : ConvertMode::Convert;
    error = Conflict(options, filterGiven);
    if (!error.empty())
        return std::nullopt;
    if (options.Files.empty() && options.FilesFrom.empty()) {
        error = No_Files_Error(options);
        return std::nullopt;
    }
    return options;
}

std::string No_Files_Error(const ConvertOptions& options)
{
    return options.Mode == ConvertMode::Convert ? "no picture given" : "no map given";
}

namespace {

// Reads one list into options.Files.
bool Read_List(const std::string& listName, ConvertOptions& options, std::string& error)
{
    const bool standardInput = listName == "-";
    const std::string shownName =
        standardInput ? std::string("standard input") : Path_Text(Path_From_Argument(listName));
    std::error_code kind;
    if (!standardInput && std::filesystem::is_directory(Path_From_Argument(listName), kind)) {
        error = shownName + ": is a folder";
        return false;
    }
    std::FILE* list = standardInput ? stdin : Open_For_Reading(listName);
    if (!list) {
        error = shownName + ": " + std::strerror(errno);
        return false;
    }
#ifdef _WIN32
    if (standardInput)
        _setmode(_fileno(stdin), _O_BINARY);
#endif
    const char end = options.NulSeparated ? '\0' : '\n';
    std::vector<std::filesystem::path> names;
    std::string name;
    bool holdsNul = false;
    auto take = [&] {
        // A list written on Windows ends its lines in CR LF.
        if (!options.NulSeparated && !name.empty() && name.back() == '\r')
            name.pop_back();
        if (!name.empty())
            names.push_back(Path_From_Argument(name));
        name.clear();
    };
    char block[64 * 1024];
    std::size_t count;
    while (!holdsNul && (count = std::fread(block, 1, sizeof block, list)) > 0)
        for (std::size_t i = 0; i < count; ++i) {
            if (block[i] == end)
                take();
            else if (block[i] == '\0')
                holdsNul = true;
            else
                name.push_back(block[i]);
        }
    take();
    const bool failed = std::ferror(list) != 0;
    const int reason = errno;
    if (!standardInput)
        std::fclose(list);
    if (failed) {
        error = shownName + ": " + (reason == EISDIR ? "is a folder" : std::strerror(reason));
        return false;
    }
    if (holdsNul) {
        error = shownName +
                ": the list holds a NUL byte, which no file name can hold; a list whose "
                "names end in NUL bytes (find -print0) is read with -0";
        return false;
    }
    options.Files.insert(options.Files.end(), names.begin(), names.end());
    return true;
}

}  // namespace

bool Read_Listed_Files(ConvertOptions& options, std::string& error)
{
    for (const std::string& list : options.FilesFrom)
        if (!Read_List(list, options, error))
            return false;
    return true;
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
            "  -k, --key KEY      the transparent colour: #RRGGBB (or RRGGBB) or #RGB,\n"
            "                     reduced to RGB565 as a picked colour is; a colour's name:\n"
            "                     black, white, red, lime, blue, yellow, cyan (aqua),\n"
            "                     magenta (fuchsia), silver, gray (grey), maroon, olive,\n"
            "                     green, purple, teal, navy; @X,Y, the colour of pixel\n"
            "                     (X, Y) of each picture; none, no pixel transparent\n"
            "                     (every pixel opaque, whatever colours the picture holds);\n"
            "                     alpha, the pixels the picture's file marks transparent\n"
            "                     (PNG alpha below half or tRNS, a GIF's transparent\n"
            "                     index, a 32-bit BMP's alpha), with a key colour that no\n"
            "                     opaque pixel has, or alpha:COLOUR for that key (opaque\n"
            "                     pixels of it move one step off it); a picture with no\n"
            "                     transparency of its own takes black.\n"
            "                     Default: black.\n"
            "  -o, --output PATH  where the maps go: a PATH ending in .map is the map of the\n"
            "                     one picture given; any other PATH is a folder (created if\n"
            "                     missing), whatever the number of pictures; end it in /\n"
            "                     to make that plain. With --png, the same with .png for\n"
            "                     the preview.\n"
            "      --dither       spread each pixel's rounding error onto its neighbours\n"
            "                     (error diffusion), so that photographs and gradients keep\n"
            "                     their shades without bands; the transparent colour stays\n"
            "                     exact. Default: plain reduction, as the window does.\n"
            "      --fit WxH      scale each picture larger than W x H down to fit inside it,\n"
            "                     keeping its proportions (never up): --fit 480x272 for the\n"
            "                     board's screen. The key stays exact: a block of pixels of\n"
            "                     which more than half are the key becomes the key; any\n"
            "                     other takes the colours of its pixels that are not the\n"
            "                     key only, so no key colour fringes a sprite's edge.\n"
            "                     Before --dither; @X,Y is a pixel of the picture as given.\n"
            "      --fit-filter F area (default): each pixel the mean of its block, for\n"
            "                     photographs; nearest: the block's centre pixel, for\n"
            "                     pixel art and sprites\n"
            "      --frames       a map for each frame of an animated GIF, as a viewer\n"
            "                     shows it, named NAME_000.map, NAME_001.map, ...; one key\n"
            "                     serves them all (a picture of one frame makes NAME_000)\n"
            "      --tiles WxH[+S[+M]]  a map for each W x H tile of a sprite sheet, with S\n"
            "                     pixels between tiles and a margin of M around them all,\n"
            "                     named NAME_r0_c0.map, NAME_r0_c1.map, ... by row and\n"
            "                     column; a sheet that is not whole tiles is refused\n"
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
            "      --files-from LIST  also the files that LIST names, one a line (- reads\n"
            "                     standard input): find ... | gridmosa-convert --files-from -\n"
            "                     Given again, each LIST is read in turn.\n"
            "  -0, --null         the names in LIST each end in a NUL byte (find -print0)\n"
            "  --                 end of options: every later argument is a file\n"
            "Short options may be grouped (-qk none); values may follow = (--key=none).\n"
            "An option that would be ignored is an error (--check with --show, say).\n"
            "\n"
            "Examples:\n"
#ifdef _WIN32
            "  gridmosa-convert -k magenta sprites\\*.png        maps beside the sprites\n"
            "  gridmosa-convert -k none -o maps\\ photos\\*.jpg  maps in the folder maps\n"
            "  gridmosa-convert --dither -o sky.map sky.jpg     one map, dithered\n"
            "  gridmosa-convert --fit 480x272 --dither photo.jpg  a photo for the screen\n"
            "  gridmosa-convert --show sprites\\*.map            size, key and colours\n"
            "  gridmosa-convert -k alpha --tiles 16x16 sheet.png  a map for each sprite\n"
            "Names may hold * and ? (expanded here, as cmd and PowerShell leave them);\n"
            "paths take \\ or /. Pictures dropped onto gridmosa-convert.exe are converted.\n"
#else
            "  gridmosa-convert -k magenta sprites/*.png       maps beside the sprites\n"
            "  gridmosa-convert -k none -o maps/ photos/*.jpg  maps in the folder maps\n"
            "  gridmosa-convert --dither -o sky.map sky.jpg    one map, dithered\n"
            "  gridmosa-convert --fit 480x272 --dither photo.jpg  a photo for the screen\n"
            "  gridmosa-convert --show sprites/*.map           size, key and colours\n"
            "  gridmosa-convert -k alpha --tiles 16x16 sheet.png  a map for each sprite\n"
#endif
            "\n"
            "Each map's line gives its size and its transparent pixels, and how many of\n"
            "them had another colour than the key given, which merely reduces to it:\n"
            "  photo.jpg -> photo.map (480 x 360, 9,950 transparent)\n"
            "  edge.png -> edge.map (32 x 32, 412 transparent; 37 of them were other\n"
            "  colours in the picture)\n"
            "Results go to standard output, errors to standard error, in the order the\n"
            "files were given. Exit status: 0 when every file succeeded, 1 when any failed\n"
#ifdef _WIN32
            "(or standard output could not be written), 2 for a usage error, 130 when\n"
            "Ctrl-C or Ctrl-Break stopped the run, 143 when its console was closed or\n"
            "Windows was shutting down: maps written by then are kept, the others are\n"
            "not written.\n");
#else
            "(or standard output could not be written), 2 for a usage error, 128 + N when\n"
            "signal N (Ctrl-C, a kill) stopped the run: maps written by then are kept,\n"
            "the others are not written.\n");
#endif
}
