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

// The words a key gives: the transparent pixels', and an opaque pixel's
// moved off the key's map colour.
struct KeyWords {
    explicit KeyWords(std::uint16_t key)
        : colour(Map_Colour(key)), transparent(rgb565_to_xrgb32(key)),
          apart(rgb565_to_xrgb32(cell_apart_from_key(key)))
    {
    }
    std::uint16_t colour;
    std::uint32_t transparent, apart;
};

// Keys one row in place: transparent pixels take the key's word; opaque ones
// of its map colour are moved (counted in moved) where move, else only counted.
// Returns the transparent pixels.
std::size_t Key_Row(std::uint32_t* row, int width, const KeyWords& words, bool move,
                    std::size_t& moved)
{
    std::size_t transparent = 0;
    for (int x = 0; x < width; ++x) {
        if (Transparent(row[x])) {
            row[x] = words.transparent;
            ++transparent;
        } else if (Map_Colour_Of(row[x]) == words.colour) {
            if (move)
                row[x] = words.apart;
            ++moved;
        }
    }
    return transparent;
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
    const KeyWords words(keying.Key);
    for (int y = 0; y < height; ++y)
        Key_Row(canvas.pixels + y * canvas.wordsPerLine, width, words, true, keying.Moved);
    return keying;
}

RowAlphaKey::RowAlphaKey(std::optional<std::uint16_t> wanted)
    : wanted_(wanted.has_value()),
      key_(wanted ? std::uint16_t(*wanted & ~0x0020) : PreferredAlphaKey)
{
}

void RowAlphaKey::Key_Row(std::uint32_t* row, int width)
{
    transparent_ += ::Key_Row(row, width, KeyWords(key_), wanted_, met_);
}

bool RowAlphaKey::Same_As_Whole() const
{
    return transparent_ > 0 && (wanted_ || met_ == 0);
}

AlphaKeying RowAlphaKey::Keying() const
{
    AlphaKeying keying;
    keying.Transparent = transparent_;
    keying.Key = key_;
    keying.KeyChosen = !wanted_;
    keying.Moved = wanted_ ? met_ : 0;
    return keying;
}
