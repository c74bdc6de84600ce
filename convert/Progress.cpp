#include "Progress.h"

#include <QDir>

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

void Progress::Show(int count, const QString& file)
{
    if (!shown_)
        return;
    const QByteArray line = QStringLiteral("[%1/%2] %3")
                                .arg(count)
                                .arg(total_)
                                .arg(QDir::toNativeSeparators(file))
                                .toUtf8();
    std::fprintf(stderr, "\r\033[K%s", line.constData());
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
