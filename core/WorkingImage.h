#pragma once
// The one working image of the process: RGB565 cells addressed PixArray[x][y],
// so the cells of one column are contiguous. Cells outside the extent keep
// whatever they last held until the next clear.

#include <cstdint>

inline constexpr int PixArraySize = 5001;  // indices 0..5000 in both dimensions
inline constexpr int MaxImageSide = 5000;  // largest width or height accepted

extern std::uint16_t PixArray[PixArraySize][PixArraySize];
extern std::int32_t ImgWidth;
extern std::int32_t ImgHeight;
extern std::uint16_t TranspColor;  // RGB565 colour key

// Sets every cell of the whole grid to 0, whatever the extent.
void Clear_Working_Image();
