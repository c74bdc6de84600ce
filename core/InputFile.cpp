// What InputFile does alike on every platform: reading to the end.

#include "InputFile.h"

#include "InputFileText.h"

#include <cerrno>

std::ptrdiff_t InputFile::Read(void* buffer, std::size_t count)
{
    auto* bytes = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const long long got = Read_Some(bytes + done, count - done);
        if (got < 0) {
            error_ = System_Text(errno);
            return -1;
        }
        if (got == 0)
            break;
        done += std::size_t(got);
    }
    return std::ptrdiff_t(done);
}
