/*
 * Owns one block of XRGB words and keeps its width and height in step with it, since Row finds a
 * row by multiplying by the width. Resize to another size and Adopt replace the block, which ends
 * pointers taken earlier from Row or Canvas, while Fill and Pixel convert between the platform's
 * colour order and XRGB.
 */
#include "PixelBuffer.h"

#include "ColourCodecs.h"

#include <algorithm>
#include <cstring>
#include <new>

void PixelBuffer::Resize(int width, int height)
{
    if (width == width_ && height == height_)
        return;
    // The new block is made first, so that a failed allocation changes nothing.
    const std::size_t count = std::size_t(width) * std::size_t(height);
    PixelBlock resized(count ? static_cast<std::uint32_t*>(std::malloc(count * 4)) : nullptr);
    if (count && !resized)
        throw std::bad_alloc();
    std::fill_n(resized.get(), count, 0xFF000000u);  // black
    const int rows = std::min(height, height_);
    const std::size_t rowBytes = std::size_t(std::min(width, width_)) * 4;
    // Copied row by row, because a new width moves the start of each row after the first.
    for (int y = 0; y < rows && resized; ++y)
        std::memcpy(resized.get() + std::ptrdiff_t(y) * width, Row(y), rowBytes);
    pixels_ = std::move(resized);
    width_ = width;
    height_ = height;
}

void PixelBuffer::Adopt(Picture& picture)
{
    pixels_ = std::move(picture.Pixels);
    width_ = picture.Width;
    height_ = picture.Height;
}

void PixelBuffer::Fill(std::uint32_t colour)
{
    const std::uint32_t xrgb = 0xFF000000u | (std::uint32_t(GetRvalue(colour)) << 16) |
                               (std::uint32_t(GetGvalue(colour)) << 8) | GetBvalue(colour);
    if (pixels_)
        std::fill_n(pixels_.get(), std::size_t(width_) * std::size_t(height_), xrgb);
}

std::uint32_t PixelBuffer::Pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return 0;
    const std::uint32_t xrgb = Row(y)[x];
    // Red and blue change places and the top byte is dropped: 0xFF112233 gives 0x332211.
    return ((xrgb >> 16) & 0xFF) | (xrgb & 0xFF00) | ((xrgb & 0xFF) << 16);
}
