#pragma once
// A decoded picture: its stored colours as XRGB words, one for one, in a block
// of memory that its holder may take over (it is freed with std::free).

#include "Errors.h"
#include "ImageTransfer.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

struct FreeBlock {
    void operator()(void* block) const { std::free(block); }
};
using PixelBlock = std::unique_ptr<std::uint32_t, FreeBlock>;

struct Picture {
    // True when the picture is wider or higher than the working image; it is
    // then not decoded and Pixels is empty.
    bool TooLarge = false;
    // A picture too large: its size as its header gives it.
    long long StatedWidth = 0, StatedHeight = 0;
    int Width = 0;
    int Height = 0;
    // Row by row from the top, Width words a row; the top byte of each word is
    // not a colour and may hold anything, unless HasAlpha.
    PixelBlock Pixels;
    // The top bytes are the pixels' alphas, 0 (transparent) to 255: the
    // picture's own transparency was wanted, and the file marks some.
    bool HasAlpha = false;

    XrgbCanvas Canvas() const { return XrgbCanvas{Pixels.get(), Width}; }
};

// A picture's frames as a viewer shows them one after the other (an animated
// GIF's, each drawn over what the one before left), each Width x Height, the
// frames' rows one after the other in one block; a still picture has one.
struct PictureFrames {
    int Width = 0;
    int Height = 0;
    int Count = 0;
    PixelBlock Pixels;
    bool HasAlpha = false;  // as Picture's, for every frame
    // The file holds more frames than these, which are not read (an
    // animated PNG's: only its still image is).
    bool FramesNotRead = false;

    // Every frame as one canvas, Count * Height rows high.
    XrgbCanvas Canvas() const { return XrgbCanvas{Pixels.get(), Width}; }
    // Frame i's rows.
    XrgbCanvas Frame(int i) const
    {
        return XrgbCanvas{Pixels.get() + std::size_t(i) * std::size_t(Width) * std::size_t(Height),
                          Width};
    }
};
