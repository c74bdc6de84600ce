#pragma once
// Where a decoder puts its pixels: row by row, as XRGB words (the top byte
// anything), width words a row.

#include <cstdint>

class PixelRows {
public:
    virtual ~PixelRows() = default;

    // The row at y (0 at the top) to fill. A decoder that streams asks for
    // each row once, in one direction, writes every pixel of it, and a row is
    // complete once the next is asked for or the decode ends. Any other
    // decoder may come back to any row, which keeps what was written into it
    // and starts zeroed.
    virtual std::uint32_t* Row(long long y) = 0;
};

// Every row at its place in one block: pixel (x, y) at pixels[y * wordsPerLine + x].
class CanvasRows : public PixelRows {
public:
    CanvasRows(std::uint32_t* pixels, long long wordsPerLine)
        : pixels_(pixels), wordsPerLine_(wordsPerLine)
    {
    }
    std::uint32_t* Row(long long y) override { return pixels_ + y * wordsPerLine_; }

private:
    std::uint32_t* pixels_;
    long long wordsPerLine_;
};
