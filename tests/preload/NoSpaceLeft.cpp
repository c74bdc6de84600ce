// Loaded into a program under test (LD_PRELOAD): the folder named by
// NO_SPACE_FOLDER behaves as a small file system. Once NO_SPACE_BYTES bytes
// (64 KB unless set) have been written to files in it, a write there writes
// what still fits and the next one fails with ENOSPC, as on a full disk.

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<long long> written{0};

bool In_Small_Folder(int fd)
{
    const char* folder = std::getenv("NO_SPACE_FOLDER");
    if (!folder)
        return false;
    char link[64], target[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, target, sizeof target - 1);
    if (length <= 0)
        return false;
    target[length] = '\0';
    const std::size_t folderLength = std::strlen(folder);
    return std::strncmp(target, folder, folderLength) == 0 && target[folderLength] == '/';
}

long long Capacity()
{
    const char* bytes = std::getenv("NO_SPACE_BYTES");
    return bytes ? std::atoll(bytes) : 64 * 1024;
}

// How many of count bytes fit on the small file system: -1 with ENOSPC when none.
ssize_t Fitting(int fd, std::size_t count)
{
    if (!In_Small_Folder(fd))
        return ssize_t(count);
    const long long before = written.fetch_add(static_cast<long long>(count));
    const long long room = Capacity() - before;
    if (room <= 0) {
        written.fetch_sub(static_cast<long long>(count));
        errno = ENOSPC;
        return -1;
    }
    if (static_cast<long long>(count) <= room)
        return ssize_t(count);
    written.fetch_sub(static_cast<long long>(count) - room);
    return ssize_t(room);
}

template <typename Function> Function Real(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" ssize_t write(int fd, const void* data, std::size_t count)
{
    static const auto real = Real<ssize_t (*)(int, const void*, std::size_t)>("write");
    const ssize_t fitting = Fitting(fd, count);
    return fitting < 0 ? -1 : real(fd, data, std::size_t(fitting));
}

extern "C" ssize_t pwrite(int fd, const void* data, std::size_t count, off_t offset)
{
    static const auto real = Real<ssize_t (*)(int, const void*, std::size_t, off_t)>("pwrite");
    const ssize_t fitting = Fitting(fd, count);
    return fitting < 0 ? -1 : real(fd, data, std::size_t(fitting), offset);
}

extern "C" ssize_t pwrite64(int fd, const void* data, std::size_t count, off64_t offset)
{
    static const auto real = Real<ssize_t (*)(int, const void*, std::size_t, off64_t)>("pwrite64");
    const ssize_t fitting = Fitting(fd, count);
    return fitting < 0 ? -1 : real(fd, data, std::size_t(fitting), offset);
}
