#include "Progress.h"

#include <algorithm>
#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace {

// The terminal's width in columns, or 0 when it cannot be told.
int Terminal_Columns()
{
#ifdef _WIN32
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info))
        return info.srWindow.Right - info.srWindow.Left + 1;
    return 0;
#else
    winsize size{};
    return ::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
#endif
}

// The characters of UTF-8 text (continuation bytes do not count).
std::size_t Characters(const std::string& text)
{
    std::size_t count = 0;
    for (const unsigned char byte : text)
        count += (byte & 0xC0) != 0x80;
    return count;
}

// text without as many characters from its start as it takes to leave at most
// keep, marked with "...": the end of a path names the file.
std::string Tail(const std::string& text, std::size_t keep)
{
    std::size_t drop = Characters(text) - keep + 3, at = 0;
    for (; at < text.size() && drop > 0; ++at)
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && --drop == 0)
            break;
    // at is on the last dropped character's first byte: skip its other bytes.
    for (++at; at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;)
        ++at;
    std::string tail = "...";
    tail.append(text, std::min(at, text.size()), std::string::npos);
    return tail;
}

// Whether standard error is a terminal that takes the escape that clears the
// line (a Windows console does once asked to).
bool Clearable_Terminal()
{
#ifdef _WIN32
    const HANDLE console = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    return GetConsoleMode(console, &mode) &&
           ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) ||
            SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING));
#else
    return isatty(STDERR_FILENO);
#endif
}

}  // namespace

Progress::Progress(int total, bool wanted)
    : total_(total), shown_(wanted && total > 1 && Clearable_Terminal())
{
}

Progress::~Progress()
{
    Clear();
}

void Progress::Show(int count, const std::string& file)
{
    if (!shown_)
        return;
    char counter[32];
    std::snprintf(counter, sizeof counter, "[%d/%d] ", count, total_);
    std::string name = file;
    // The line must fit the terminal, or each one would leave a wrapped rest.
    const int columns = Terminal_Columns();
    if (columns > 0) {
        const std::size_t room = std::size_t(columns) - 1;
        const std::size_t used = Characters(counter);
        if (room < used + 4)
            name.clear();
        else if (Characters(name) > room - used)
            name = Tail(name, room - used);
    }
    std::fprintf(stderr, "\r\033[K%s%s", counter, name.c_str());
    std::fflush(stderr);
    dirty_ = true;
}

void Progress::Clear()
{
    if (!dirty_)
        return;
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
    dirty_ = false;
}
