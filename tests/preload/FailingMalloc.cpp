// Loaded into a program under test (LD_PRELOAD): the FAIL_MALLOC_NTH-th
// allocation of exactly FAIL_MALLOC_SIZE bytes fails, as when memory runs out
// at that one place.

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>

extern "C" void* __libc_malloc(std::size_t size);

namespace {

std::size_t failSize = 0;
long failNth = 0;
std::atomic<long> seen{0};

__attribute__((constructor)) void Read_Settings()
{
    const char* size = std::getenv("FAIL_MALLOC_SIZE");
    const char* nth = std::getenv("FAIL_MALLOC_NTH");
    if (size && nth) {
        failSize = std::strtoull(size, nullptr, 10);
        failNth = std::strtol(nth, nullptr, 10);
    }
}

}  // namespace

extern "C" void* malloc(std::size_t size)
{
    if (failNth > 0 && size == failSize && ++seen == failNth) {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_malloc(size);
}
