#include "WorkingImage.h"

#include "ColourCodecs.h"

#include <cstring>

std::uint16_t PixArray[PixArraySize][PixArraySize];
std::int32_t ImgWidth = 0;
std::int32_t ImgHeight = 0;
std::uint16_t TranspColor = 0;

void Clear_Working_Image()
{
    std::memset(PixArray, 0, sizeof PixArray);
}

std::uint16_t argb1555_to_rgb565(std::uint16_t a)
{
    const std::uint16_t c = argb1555_colour(a);
    if (argb1555_is_transparent(a))
        TranspColor = c;
    return c;
}
