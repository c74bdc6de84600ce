#include "KeyColour.h"

#include "NumberText.h"

std::size_t Count_Other_Colours_On_Key(const std::uint32_t* pixels, int width, KeyColour key)
{
    // A pixel is on the key's cell where it differs from the key's colour in
    // dropped bits only: one test of the difference, which the compiler
    // turns into vector code (a plain pack and compare a pixel cost a BMP's
    // conversion a fifth more).
    std::uint32_t count = 0;
    for (int x = 0; x < width; ++x) {
        const std::uint32_t difference = (pixels[x] ^ key.Rgb) & 0xFFFFFFu;
        count += (difference & 0xF8FCF8u) == 0 && difference != 0;
    }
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
