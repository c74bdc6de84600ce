#pragma once
// The transparent colour of --key, checked once and resolved per picture.

#include "ImageTransfer.h"

#include <cstdint>
#include <optional>
#include <string>

struct KeyChoice {
    enum class Kind { Colour, Pixel, None } What = Kind::Colour;
    std::uint16_t Colour = 0;  // Kind::Colour: the RGB565 key
    int X = 0, Y = 0;          // Kind::Pixel
};

// "#RRGGBB", "RRGGBB", "@X,Y" or "none"; nullopt for anything else.
std::optional<KeyChoice> Parse_Key(const std::string& text);

// The key for a decoded picture of width x height pixels, as the window would
// take it once the picture is loaded; nullopt with reason set when there is none.
std::optional<std::uint16_t> Resolve_Key(const KeyChoice& choice, const XrgbCanvas& pixels,
                                         int width, int height, std::string& reason);
