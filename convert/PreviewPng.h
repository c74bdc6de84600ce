#pragma once

#include <cstdint>
#include <vector>

// A PNG file of 8-bit RGBA pixels, given row by row from the top as bytes
// R, G, B, A. Throws std::bad_alloc when memory runs out.
std::vector<std::uint8_t> Encode_Rgba_Png(const std::vector<std::uint8_t>& rgba, int width,
                                          int height);
