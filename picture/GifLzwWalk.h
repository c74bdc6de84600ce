#pragma once
// Whether a GIF frame's LZW data ends where its pixels end. giflib stops
// decoding at the frame's last pixel and skips whatever follows, and it takes
// a code that no table entry holds as some other one: a damaged stream can
// give a whole frame of wrong pixels without an error. This walks the codes
// as giflib reads them, counting the pixels each stands for, without making
// any: every code must be one the table holds, the last pixel must end a
// code, the end code must follow it (clear codes may come between), and the
// data blocks must end with the end code's byte.

#include "PictureSource.h"

#include <cstdint>

struct LzwWalk {
    bool whole = false;        // false where the data is damaged or ends early
    bool endedEarly = false;   // the end code came before the last pixel
    std::uint64_t clears = 0;  // clear codes met
};

// Reads the frame's data blocks from the source's position (just after the
// minimum code size) through their terminator.
LzwWalk Walk_Lzw(PictureSource& source, int minimumCodeSize, std::uint64_t pixels);
