#pragma once
// The command line of gridmosa-convert, parsed.

#include "Fitting.h"
#include "TileGrid.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

enum class ConvertMode { Convert, Show, Preview, Help, Version };

struct ConvertOptions {
    ConvertMode Mode = ConvertMode::Convert;
    std::string Key = "#000000";                  // as given to -k/--key
    bool KeyGiven = false;                        // the usual black otherwise
    std::optional<std::filesystem::path> Output;  // -o/--output
    bool Check = false;
    bool Dither = false;         // error diffusion instead of plain reduction
    std::optional<FitSize> Fit;  // --fit WxH: larger pictures scaled down into it
    FitFilter Filter = FitFilter::Area;
    bool Frames = false;            // --frames: a map for each frame
    std::optional<TileGrid> Tiles;  // --tiles: a map for each tile
    bool Force = false;
    bool Quiet = false;
    std::vector<std::filesystem::path> Files;  // pictures, or maps with --show and --png
    // --files-from, each time given: a file ("-": standard input) naming more
    // files, one a line, or each ended by a NUL byte with -0/--null. Read by
    // Read_Listed_Files, in the order given.
    std::vector<std::string> FilesFrom;
    bool NulSeparated = false;
};

// Parses arguments (without the program's name), each as the system's bytes.
// A usage error is returned as its message in error, with nullopt.
std::optional<ConvertOptions> Parse_Options(const std::vector<std::string>& arguments,
                                            std::string& error);

// Adds the names that the --files-from lists hold to options.Files, list by
// list, in their order (empty lines are skipped). False with error set where a
// list cannot be read, or where a list of lines holds a NUL byte, which no
// name can hold (a list from find -print0 read without -0).
bool Read_Listed_Files(ConvertOptions& options, std::string& error);

// "no picture given", or "no map given" with --show and --png.
std::string No_Files_Error(const ConvertOptions& options);

// The text of --help.
const char* Usage_Text();
