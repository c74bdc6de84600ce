#pragma once
// The command line of gridmosa-convert, parsed.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

enum class ConvertMode { Convert, Show, Preview, Help, Version };

struct ConvertOptions {
    ConvertMode Mode = ConvertMode::Convert;
    std::string Key = "#000000";                  // as given to -k/--key
    std::optional<std::filesystem::path> Output;  // -o/--output
    bool Check = false;
    bool Dither = false;  // error diffusion instead of plain reduction
    bool Force = false;
    bool Quiet = false;
    std::vector<std::filesystem::path> Files;  // pictures, or maps with --show and --png
};

// Parses arguments (without the program's name), each as the system's bytes.
// A usage error is returned as its message in error, with nullopt.
std::optional<ConvertOptions> Parse_Options(const std::vector<std::string>& arguments,
                                            std::string& error);

// The text of --help.
const char* Usage_Text();
