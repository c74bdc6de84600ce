#pragma once
// Flushes several files' data to the disk at once: each flush waits for the
// disk, and waits that overlap let the disk merge the writes. Shared by the
// POSIX (fsync) and Windows (FlushFileBuffers) parts of ReplacingFile.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

// More flushes at once than this gain nothing more from the disk's merging.
inline constexpr std::size_t MaxFlushThreads = 16;

// Calls flush(i) for every i below count from up to MaxFlushThreads threads
// (fewer where no more threads can be had); flush(i) returns 0 or the error
// of file i, which lands in the result.
template <class Flush> std::vector<int> Flush_Concurrently(std::size_t count, Flush flush)
{
    std::vector<int> errors(count, 0);
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i; (i = next++) < count;)
            errors[i] = flush(i);
    };
    std::vector<std::thread> helpers;
    for (std::size_t t = 1; t < std::min(count, MaxFlushThreads); ++t) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // no more threads to be had: fewer at once
        }
    }
    work();
    for (std::thread& helper : helpers)
        helper.join();
    return errors;
}
