// gridmosa-convert: pictures to MMBasic maps from the command line, and maps
// back to previews, with the window's codecs, map format and saving.

#include "ConvertOptions.h"
#include "ConvertRun.h"
#include "KeyChoice.h"
#include "PathText.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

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

// A standard stream the program was started without is held by /dev/null,
// open for reading only: a map opened later never takes its number (and
// receives results), and writing to it still fails as it should.
void Hold_Closed_Standard_Streams()
{
#ifndef _WIN32
    for (int fd = 0; fd <= 2; ++fd)
        if (::fcntl(fd, F_GETFD) < 0 && errno == EBADF)
            ::open("/dev/null", O_RDONLY);
#endif
}

// Ctrl-C, a kill or a closed terminal: no new picture is started, the maps not
// yet committed are discarded, and the run ends with 128 + the signal.
void Stop_On_Signals()
{
#ifdef _WIN32
    std::signal(SIGINT, ConvertRun::Stop);
    std::signal(SIGTERM, ConvertRun::Stop);
#else
    struct sigaction action {};
    action.sa_handler = ConvertRun::Stop;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(signal, &action, nullptr);
#endif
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

}  // namespace

int main(int argc, char* argv[])
{
    Hold_Closed_Standard_Streams();
    // A line at a time, so that results and errors keep their order in one
    // log of both streams.
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    // Each argument as the system's bytes: any name the system holds is a name.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string error;
    const std::optional<ConvertOptions> options = Parse_Options(arguments, error);
    if (!options)
        return Usage_Error(error);
    if (options->Mode == ConvertMode::Help) {
        const bool printed = std::fputs(Usage_Text(), stdout) >= 0;
        return With_Output_Checked(0, printed ? "" : std::strerror(errno));
    }
    if (options->Mode == ConvertMode::Version) {
        const bool printed = Print(stdout, std::string(Program) + " " + GRIDMOSA_VERSION);
        return With_Output_Checked(0, printed ? "" : std::strerror(errno));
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
    Stop_On_Signals();
    try {
        const int status = run.Run();
        return With_Output_Checked(status, run.Output_Error());
    } catch (const std::bad_alloc&) {
        Print(stderr, std::string(Program) + ": Not enough memory");
    } catch (const std::exception& error) {
        Print(stderr, std::string(Program) + ": " + error.what());
    }
    return 1;
}
