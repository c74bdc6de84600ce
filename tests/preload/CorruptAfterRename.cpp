// Loaded into a program under test (LD_PRELOAD): right after a file is renamed
// to a name that ends with CORRUPT_RENAMED, its fifth byte (a map's first
// pixel) is flipped, as a disk or another program might change it.

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

extern "C" int renameat(int fromFolder, const char* from, int toFolder, const char* to)
{
    using Rename = int (*)(int, const char*, int, const char*);
    static const Rename real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "renameat"));
    const int result = real(fromFolder, from, toFolder, to);
    const char* suffix = std::getenv("CORRUPT_RENAMED");
    const std::size_t length = std::strlen(to), suffixLength = suffix ? std::strlen(suffix) : 0;
    if (result == 0 && suffix && length >= suffixLength &&
        std::strcmp(to + length - suffixLength, suffix) == 0) {
        const int fd = openat(toFolder, to, O_RDWR);
        unsigned char byte = 0;
        if (fd >= 0 && pread(fd, &byte, 1, 4) == 1) {
            byte ^= 0xFF;
            (void)!pwrite(fd, &byte, 1, 4);
        }
        if (fd >= 0)
            close(fd);
    }
    return result;
}
