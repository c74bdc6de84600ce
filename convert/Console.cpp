#include "Console.h"

#include <csignal>

#ifdef _WIN32
#include <atomic>
#include <cstdlib>
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

#ifdef _WIN32

namespace {

void (*stopRun)(int) = nullptr;
std::atomic<bool> finished{false};
UINT originalOutputPage = 0;

void Restore_Output_Page()
{
    SetConsoleOutputCP(originalOutputPage);
}

BOOL WINAPI On_Console_Event(DWORD event)
{
    const bool interrupt = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
    stopRun(interrupt ? SIGINT : SIGTERM);
    // A closing console, a logoff or a shutdown ends the process as soon as
    // this returns: the run is given its moment to discard its temporaries.
    for (int waited = 0; !interrupt && !finished && waited < 4000; waited += 20)
        Sleep(20);
    return TRUE;
}

}  // namespace

std::vector<std::string> Utf8_Arguments(int count, wchar_t* arguments[])
{
    std::vector<std::string> texts;
    for (int i = 1; i < count; ++i) {
        const int wide = int(wcslen(arguments[i]));
        std::string text(std::size_t(wide) * 3, '\0');
        text.resize(std::size_t(WideCharToMultiByte(CP_UTF8, 0, arguments[i], wide, text.data(),
                                                    int(text.size()), nullptr, nullptr)));
        texts.push_back(std::move(text));
    }
    return texts;
}

void Prepare_Streams()
{
    originalOutputPage = GetConsoleOutputCP();
    if (originalOutputPage != 0 && SetConsoleOutputCP(CP_UTF8))
        std::atexit(Restore_Output_Page);
}

void Stop_On_Signals(void (*stop)(int signal))
{
    stopRun = stop;
    SetConsoleCtrlHandler(On_Console_Event, TRUE);
}

void Finished_Stopping()
{
    finished = true;
}

bool Alone_In_Its_Own_Console()
{
    // A console of its own, that the user types into: started by a
    // double-click or by pictures dropped onto it, not from a Command Prompt
    // (which shares its console) and not with standard input redirected.
    DWORD processes[2];
    DWORD mode = 0;
    return GetConsoleProcessList(processes, 2) == 1 &&
           GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode);
}

void Wait_For_A_Key()
{
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    FlushConsoleInputBuffer(input);
    INPUT_RECORD record;
    DWORD read = 0;
    while (ReadConsoleInputW(input, &record, 1, &read) && read == 1)
        if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown)
            return;
}

#else

void Prepare_Streams()
{
    // Held by /dev/null, open for reading only: a map opened later never takes
    // the number (and receives results), and writing to it still fails.
    for (int fd = 0; fd <= 2; ++fd)
        if (::fcntl(fd, F_GETFD) < 0 && errno == EBADF)
            ::open("/dev/null", O_RDONLY);
}

void Stop_On_Signals(void (*stop)(int signal))
{
    struct sigaction action {};
    action.sa_handler = stop;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

void Finished_Stopping() {}

#endif
