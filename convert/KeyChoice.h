#pragma once
// The transparent colour of --key, checked once and resolved per picture.

#include "ImageTransfer.h"
#include "KeyColour.h"
#include "MapFile.h"

#include <cstdint>
#include <optional>
#include <string>

struct KeyChoice {
    enum class Kind { Colour, Pixel, None } What = Kind::Colour;
    std::uint16_t Colour = 0;  // Kind::Colour: the RGB565 key
    // Kind::Colour: the colour named (0xRRGGBB), reduced to Colour; none
    // for the usual black, which no one picked.
    std::optional<std::uint32_t> Rgb;
    int X = 0, Y = 0;  // Kind::Pixel
    // "alpha": the pixels each picture's file marks transparent become the
    // key, AlphaColour where given, else a colour that no opaque pixel has
    // (Key_From_Alpha). A picture with no transparency of its own takes What
    // (black).
    bool FromAlpha = false;
    std::optional<std::uint16_t> AlphaColour;
};

// "#RRGGBB", "RRGGBB", a colour's name, "@X,Y", "none", "alpha", or "alpha:"
// followed by a colour; nullopt for anything else.
std::optional<KeyChoice> Parse_Key(const std::string& text);

// Whether the key is known before the picture's pixels (a colour, or none).
inline bool Known_Before_Pixels(const KeyChoice& choice)
{
    return choice.What != KeyChoice::Kind::Pixel && !choice.FromAlpha;
}

// The map's key for a decoded picture of width x height pixels, as the window
// would take it once the picture is loaded (none: no pixel transparent).
// False with reason set when the choice names a pixel outside the picture.
bool Resolve_Key(const KeyChoice& choice, const XrgbCanvas& pixels, int width, int height,
                 MapKey& key, std::string& reason);

// The colour that the resolved key stands for: the colour named, or the key
// pixel's; none for no key, the usual black, or a key that the picture's own
// transparency chose (no pixel is keyed for its colour there).
std::optional<KeyColour> Key_Colour(const KeyChoice& choice, const XrgbCanvas& pixels, MapKey key);
