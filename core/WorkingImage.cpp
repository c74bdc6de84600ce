/*
 * Holds the shared image globals; clearing leaves the extent and colour key alone.
 */
#include "WorkingImage.h"

#include <cstring>

std::uint16_t PixArray[PixArraySize][PixArraySize];
std::int32_t ImgWidth = 0;
std::int32_t ImgHeight = 0;
std::uint16_t TranspColor = 0;

void Clear_Working_Image()
{
    std::memset(PixArray, 0, sizeof PixArray);
}
