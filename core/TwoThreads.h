#pragma once
// Bulk pixel loops over large images run on two cores: a range (the columns
// of an image, or its rows) is split in two halves, each done by one thread,
// and both are joined before the function returns, so callers see one
// ordinary call.

#include <cstddef>
#include <system_error>
#include <thread>

// Calls work(begin, end) for [0, count), in two halves on two threads when
// cost (pixels) makes a thread worth starting and the machine has two cores;
// the split point is a multiple of align.
template <typename Work> void Split_In_Two(int count, std::size_t cost, int align, Work work)
{
    constexpr std::size_t MinCost = 1 << 20;
    static const bool twoCores = std::thread::hardware_concurrency() >= 2;
    const int middle = count / 2 / align * align;
    if (!twoCores || cost < MinCost || middle <= 0) {
        work(0, count);
        return;
    }
    std::thread other;
    try {
        other = std::thread([&] { work(middle, count); });
    } catch (const std::system_error&) {
        work(0, count);  // no thread to be had: all of it here
        return;
    }
    work(0, middle);
    other.join();
}
