#include "AlphaKey.h"

#include "ColourCodecs.h"

#include <vector>

namespace {

// A cell's colour in the map: the 15 bits of its ARGB1555 word below alpha.
inline std::uint16_t Map_Colour(std::uint16_t cell)
{
    return std::uint16_t(rgb565_to_opaque_argb1555(cell) & 0x7FFF);
}

inline std::uint16_t Map_Colour_Of(std::uint32_t word)
{
    return Map_Colour(xrgb32_to_rgb565(word));
}

inline bool Transparent(std::uint32_t word)
{
    return (word >> 24) < AlphaThreshold;
}

// The first map colour from the preferred key's on, round all 32,768, that no
// opaque pixel has. A picture may hold every one: then the preferred key, and
// its pixels are moved.
std::uint16_t Free_Key(const std::vector<std::uint8_t>& used)
{
    const std::uint16_t start = Map_Colour(PreferredAlphaKey);
    for (std::uint32_t i = 0; i < 0x8000; ++i) {
        const auto colour = std::uint16_t((start + i) & 0x7FFF);
        if (!used[colour])
            return argb1555_to_rgb565(colour);
    }
    return PreferredAlphaKey;
}

}  // namespace

AlphaKeying Key_From_Alpha(const XrgbCanvas& canvas, int width, int height,
                           std::optional<std::uint16_t> wanted)
{
    AlphaKeying keying;
    std::vector<std::uint8_t> used(0x8000, 0);  // map colours of opaque pixels
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* row = canvas.pixels + y * canvas.wordsPerLine;
        for (int x = 0; x < width; ++x) {
            if (Transparent(row[x]))
                ++keying.Transparent;
            else
                used[Map_Colour_Of(row[x])] = 1;
        }
    }
    if (keying.Transparent == 0)
        return keying;
    keying.KeyChosen = !wanted;
    keying.Key = wanted ? std::uint16_t(*wanted & ~0x0020) : Free_Key(used);
    const std::uint16_t keyColour = Map_Colour(keying.Key);
    const std::uint32_t keyWord = rgb565_to_xrgb32(keying.Key);
    const std::uint32_t apartWord = rgb565_to_xrgb32(cell_apart_from_key(keying.Key));
    const bool moving = used[keyColour] != 0;
    for (int y = 0; y < height; ++y) {
        std::uint32_t* row = canvas.pixels + y * canvas.wordsPerLine;
        for (int x = 0; x < width; ++x) {
            if (Transparent(row[x])) {
                row[x] = keyWord;
            } else if (moving && Map_Colour_Of(row[x]) == keyColour) {
                row[x] = apartWord;
                ++keying.Moved;
            }
        }
    }
    return keying;
}
