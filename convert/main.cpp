// gridmosa-convert: pictures to MMBasic maps from the command line, and maps
// back to previews, with the window's codecs, map format and saving.

#include "Console.h"
#include "ChoicesFromOptions.h"
#include "ConvertOptions.h"
#include "ConvertRun.h"
#include "FileConversion.h"
#include "PathText.h"
#ifdef _WIN32
#include "Wildcards.h"
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <system_error>
#include <vector>

namespace {

const char Program[] = "gridmosa-convert";

bool Print(std::FILE* stream, const std::string& text)
{
    return std::fputs(text.c_str(), stream) >= 0 && std::fputc('\n', stream) != EOF;
}

int Usage_Error(const std::string& error)
{
    Print(stderr, std::string(Program) + ": " + error + "\nTry '" + Program + " --help'.");
    return 2;
}

// Standard output that could not take everything is an error, as for any tool.
int With_Output_Checked(int status, const std::string& printError)
{
    std::string error = printError;
    if (std::fflush(stdout) != 0 && error.empty())
        error = std::strerror(errno);
    if (error.empty())
        return status;
    Print(stderr, std::string(Program) + ": write error: " + error);
    return status == 0 ? 1 : status;
}

int Convert(const std::vector<std::string>& arguments)
{
    Prepare_Streams();
    // A line at a time, so that results and errors keep their order in one
    // log of both streams. (Windows' C library buffers _IOLBF streams fully.)
#ifdef _WIN32
    std::setvbuf(stdout, nullptr, _IONBF, 0);
#else
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
#endif
    std::string error;
    std::optional<ConvertOptions> options = Parse_Options(arguments, error);
    if (!options)
        return Usage_Error(error);
    if (!options->FilesFrom.empty() && options->Mode != ConvertMode::Help &&
        options->Mode != ConvertMode::Version) {
        if (!Read_Listed_Files(*options, error)) {
            Print(stderr, std::string(Program) + ": " + error);
            return 1;
        }
        if (options->Files.empty())
            return Usage_Error(No_Files_Error(*options));
    }
    if (options->Mode == ConvertMode::Help) {
        const bool printed = std::fputs(Usage_Text(), stdout) >= 0;
        return With_Output_Checked(0, printed ? "" : std::strerror(errno));
    }
    if (options->Mode == ConvertMode::Version) {
        const bool printed = Print(stdout, std::string(Program) + " " + GRIDMOSA_FULL_VERSION);
        return With_Output_Checked(0, printed ? "" : std::strerror(errno));
    }
    const std::optional<MapChoices> choices = Choices_From_Options(*options, error);
    if (!choices)
        return Usage_Error(error);
    // -o is a folder (created when missing) unless it names one file, and
    // then only one file may be given.
    if (options->Output) {
        const char* ending = options->Mode == ConvertMode::Preview ? ".png" : ".map";
        if (!Names_A_Folder(*options->Output, ending)) {
            if (options->Files.size() > 1)
                return Usage_Error("-o " + Path_Text(*options->Output) +
                                   " names one file, for one " +
                                   (options->Mode == ConvertMode::Preview ? "map" : "picture") +
                                   "; a folder's name for several ends in /");
        } else {
            std::error_code made;
            if (std::filesystem::exists(*options->Output, made) &&
                !std::filesystem::is_directory(*options->Output, made))
                return Usage_Error("-o " + Path_Text(*options->Output) +
                                   ": is a file, not a folder, and does not end in " + ending);
            std::filesystem::create_directories(*options->Output, made);
            if (made || !std::filesystem::is_directory(*options->Output, made)) {
                Print(stderr, std::string(Program) + ": " + Path_Text(*options->Output) +
                                  ": the folder cannot be created" +
                                  (made ? ": " + made.message() : ""));
                return 1;
            }
        }
    }

    ConvertRun run(*options, *choices);
    Stop_On_Signals(ConvertRun::Stop);
    int status = 1;
    try {
        status = With_Output_Checked(run.Run(), run.Output_Error());
    } catch (const std::bad_alloc&) {
        Print(stderr, std::string(Program) + ": Not enough memory");
    } catch (const std::exception& error) {
        Print(stderr, std::string(Program) + ": " + error.what());
    }
    Finished_Stopping();
    return status;
}

}  // namespace

#ifdef _WIN32
// Said in a console of its own, which would close before it could be read.
const char DoubleClickText[] =
    "gridmosa-convert turns pictures (BMP, JPEG, PNG, GIF) into map files for the\n"
    "STM32F7 board's MMBasic.\n"
    "\n"
    "To convert pictures, drop them onto gridmosa-convert.exe in Explorer: each map\n"
    "is written beside its picture, with black as the transparent colour.\n"
    "For other choices (the key, a folder for the maps, fitting to the screen),\n"
    "open a Command Prompt in this folder and type:  gridmosa-convert --help\n";

int wmain(int argc, wchar_t* argv[])
{
    const bool ownConsole = Alone_In_Its_Own_Console();
    std::vector<std::string> unmatched;
    const std::vector<std::string> arguments =
        Expand_Wildcards(Utf8_Arguments(argc, argv), unmatched);
    int status = 0;
    if (!unmatched.empty()) {
        Prepare_Streams();
        status = Usage_Error(unmatched.front() + ": no file matches it");
    } else if (ownConsole && arguments.empty()) {
        Prepare_Streams();
        std::fputs(DoubleClickText, stdout);
    } else {
        status = Convert(arguments);
    }
    if (ownConsole) {
        std::fputs("\nPress any key to close this window.\n", stdout);
        std::fflush(stdout);
        Wait_For_A_Key();
    }
    return status;
}
#else
int main(int argc, char* argv[])
{
    // Each argument as the system's bytes: any name the system holds is a name.
    return Convert({argv + 1, argv + argc});
}
#endif
