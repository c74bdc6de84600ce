// gridmosa-convert: pictures to MMBasic maps from the command line, and maps
// back to previews, with the window's codecs, map format and saving.

#include "ConvertOptions.h"
#include "ConvertRun.h"
#include "KeyChoice.h"
#include "PathText.h"

#include <cstdio>
#include <string>
#include <system_error>
#include <vector>

namespace {

const char Program[] = "gridmosa-convert";

void Print(std::FILE* stream, const std::string& text)
{
    std::fputs(text.c_str(), stream);
    std::fputc('\n', stream);
}

int Usage_Error(const std::string& error)
{
    Print(stderr, std::string(Program) + ": " + error + "\nTry '" + Program + " --help'.");
    return 2;
}

}  // namespace

int main(int argc, char* argv[])
{
    // Each argument as the system's bytes: any name the system holds is a name.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string error;
    const std::optional<ConvertOptions> options = Parse_Options(arguments, error);
    if (!options)
        return Usage_Error(error);
    if (options->Mode == ConvertMode::Help) {
        std::fputs(Usage_Text(), stdout);
        return 0;
    }
    if (options->Mode == ConvertMode::Version) {
        Print(stdout, std::string(Program) + " " + GRIDMOSA_VERSION);
        return 0;
    }
    const std::optional<KeyChoice> key = Parse_Key(options->Key);
    if (!key)
        return Usage_Error("the key " + options->Key + " is not #RRGGBB, RRGGBB, @X,Y or none");
    if (options->Output && options->Mode == ConvertMode::Show)
        return Usage_Error("--show writes no file; -o does not apply");

    const bool several = options->Files.size() > 1;
    std::error_code made;
    if (options->Output && several &&
        (std::filesystem::create_directories(*options->Output, made), made)) {
        Print(stderr, std::string(Program) + ": " + Path_Text(*options->Output) +
                          ": the folder cannot be created");
        return 1;
    }

    ConvertRun run(*options, *key);
    return run.Run() ? 0 : 1;
}
