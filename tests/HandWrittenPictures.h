#pragma once
// Picture files written byte by byte, each holding one thing a decoder must
// get right: what it shows, pixel for pixel, or the reason it is refused.

#include "PictureFixtures.h"

#include <cstdint>
#include <string>
#include <vector>

struct HandWrittenPicture {
    const char* name;
    Bytes file;
    std::string refusal;  // empty: shown
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels = {};
};

std::vector<HandWrittenPicture> Hand_Written_Pictures();
