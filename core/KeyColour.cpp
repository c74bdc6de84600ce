#include "KeyColour.h"

#include "NumberText.h"

std::size_t Count_Other_Colours_On_Key(const std::uint32_t* pixels, int width, KeyColour key)
{
    std::size_t count = 0;
    for (int x = 0; x < width; ++x)
        count += xrgb32_to_rgb565(pixels[x]) == key.Cell && (pixels[x] & 0xFFFFFFu) != key.Rgb;
    return count;
}

void Keep_Dropped_Bits(const std::uint32_t* pixels, int width, std::uint8_t* out)
{
    for (int x = 0; x < width; ++x)
        out[x] = dropped_bits(pixels[x]);
}

std::size_t Count_Other_Colours_On_Key(const std::uint32_t* cells, const std::uint8_t* dropped,
                                       int width, std::uint16_t key, std::uint8_t keyDropped)
{
    std::size_t count = 0;
    for (int x = 0; x < width; ++x)
        count += xrgb32_to_rgb565(cells[x]) == key && dropped[x] != keyDropped;
    return count;
}

std::string Other_Colours_Text(std::size_t count)
{
    return Grouped_Number(count) + " of them " +
           (count == 1 ? "was another colour" : "were other colours") + " in the picture";
}
