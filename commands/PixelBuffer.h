#pragma once
// What an image control shows: XRGB pixels (0x??RRGGBB words, row by row from
// the top, Width() words a row), painted unscaled, one pixel per screen pixel.

#include "ImageTransfer.h"
#include "Picture.h"

#include <cstdint>

class PixelBuffer {
public:
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Row y's first pixel; nullptr while the buffer is empty.
    std::uint32_t* Row(int y)
    {
        return pixels_ ? pixels_.get() + std::ptrdiff_t(y) * width_ : nullptr;
    }
    const std::uint32_t* Row(int y) const
    {
        return pixels_ ? pixels_.get() + std::ptrdiff_t(y) * width_ : nullptr;
    }
    XrgbCanvas Canvas() { return XrgbCanvas{pixels_.get(), width_}; }

    // Sets the size; the overlap keeps its pixels, new area is black. Throws
    // std::bad_alloc, changing nothing, when the pixels cannot be allocated.
    void Resize(int width, int height);
    // Takes a decoded picture's pixels as they are, and its size.
    void Adopt(Picture& picture);
    // Every pixel one platform colour value (red in bits 0-7, as the codecs'),
    // shown opaque.
    void Fill(std::uint32_t colour);
    // Pixel (x, y) as a platform colour value; 0 outside the buffer.
    std::uint32_t Pixel(int x, int y) const;

private:
    PixelBlock pixels_;
    int width_ = 0, height_ = 0;
};
