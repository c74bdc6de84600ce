// The preview's PNG when memory runs out while libpng hands over its bytes:
// std::bad_alloc from the encoder, libpng's own state released (the
// AddressSanitizer run of this test finds a leak otherwise), and the next
// preview whole.

#include "PreviewPng.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// The next allocation through operator new fails, once armed. libpng takes
// its memory from malloc: only the bytes handed over come through here.
std::atomic<bool> failNextNew{false};

}  // namespace

void* operator new(std::size_t size)
{
    if (failNextNew.exchange(false))
        throw std::bad_alloc();
    if (void* block = std::malloc(size ? size : 1))
        return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}

namespace {

TEST(PreviewPngTest, MemoryRunningOutWhileTheBytesComeIsBadAllocAndLeavesNothing)
{
    const std::vector<std::uint8_t> rgba(4 * 3 * 2, 0x80);
    failNextNew = true;
    EXPECT_THROW(Encode_Rgba_Png(rgba, 3, 2), std::bad_alloc);
    EXPECT_FALSE(failNextNew);  // the failure was met
    const std::vector<std::uint8_t> png = Encode_Rgba_Png(rgba, 3, 2);
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png[1], 'P');
}

}  // namespace
