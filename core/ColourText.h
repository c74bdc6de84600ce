#pragma once
// A cell's colour as messages name it.

#include "ColourCodecs.h"

#include <cstdint>
#include <cstdio>
#include <string>

// "0xF81F (#F800F8)": the cell, and the colour the window shows for it.
inline std::string Cell_Colour_Text(std::uint16_t cell)
{
    const std::uint32_t colour = expand_rgb565(cell);
    char text[32];
    std::snprintf(text, sizeof text, "0x%04X (#%02X%02X%02X)", cell, GetRvalue(colour),
                  GetGvalue(colour), GetBvalue(colour));
    return text;
}
