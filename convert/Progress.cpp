#include "Progress.h"

#include <cstdio>

#ifdef _WIN32
#include <io.h>
#define isatty _isatty
#define STDERR_FILENO 2
#else
#include <unistd.h>
#endif

Progress::Progress(int total, bool wanted)
    : total_(total), shown_(wanted && total > 1 && isatty(STDERR_FILENO))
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
    std::fprintf(stderr, "\r\033[K[%d/%d] %s", count, total_, file.c_str());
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
