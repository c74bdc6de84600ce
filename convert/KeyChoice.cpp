/*
 * Reads the text of a -k option into a KeyChoice and later settles it against a picture. Parse_Key
 * needs no picture, so a pixel's position is only checked for form there; Resolve_Key checks it
 * against the real size and gives the map's key cell. Key_Colour then gives the full colour behind
 * that cell, and must follow a successful Resolve_Key on the same pixels.
 */
#include "KeyChoice.h"

#include "ColourCodecs.h"

#include <algorithm>
#include <cctype>

namespace {

// Empty text fails, which is what refuses "@,5" and "@5,". The character goes in as unsigned char
// because the ctype tests are undefined for negative values.
bool All_Of(const std::string& text, int (*test)(int))
{
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [test](unsigned char c) { return test(c) != 0; });
}

// The basic colour names of CSS (and X11, where they agree).
struct NamedColour {
    const char* name;
    std::uint32_t rgb;
};
const NamedColour NamedColours[] = {
    {"black", 0x000000},   {"white", 0xFFFFFF},   {"red", 0xFF0000},    {"lime", 0x00FF00},
    {"blue", 0x0000FF},    {"yellow", 0xFFFF00},  {"cyan", 0x00FFFF},   {"aqua", 0x00FFFF},
    {"magenta", 0xFF00FF}, {"fuchsia", 0xFF00FF}, {"silver", 0xC0C0C0}, {"gray", 0x808080},
    {"grey", 0x808080},    {"maroon", 0x800000},  {"olive", 0x808000},  {"green", 0x008000},
    {"purple", 0x800080},  {"teal", 0x008080},    {"navy", 0x000080},
};

}  // namespace

std::optional<KeyChoice> Parse_Key(const std::string& text)
{
    KeyChoice choice;
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (lower == "alpha") {
        choice.FromAlpha = true;
        return choice;
    }
    if (lower.rfind("alpha:", 0) == 0) {
        // The rest is parsed as a key of its own but must be a plain colour: "alpha:none",
        // "alpha:@1,2" and "alpha:alpha" are all refused.
        const std::optional<KeyChoice> colour = Parse_Key(text.substr(6));
        if (!colour || colour->What != KeyChoice::Kind::Colour || colour->FromAlpha)
            return std::nullopt;
        choice.FromAlpha = true;
        choice.AlphaColour = colour->Colour;
        return choice;
    }
    if (lower == "none") {
        choice.What = KeyChoice::Kind::None;
        return choice;
    }
    for (const NamedColour& named : NamedColours)
        if (lower == named.name) {
            // The cell is what a map can hold, and Rgb keeps the colour as named for Key_Colour:
            // gray is cell 0x8410 but Rgb 0x808080.
            choice.Colour = pack_rgb565(std::uint8_t(named.rgb >> 16), std::uint8_t(named.rgb >> 8),
                                        std::uint8_t(named.rgb));
            choice.Rgb = named.rgb;
            return choice;
        }
    std::string hex = !text.empty() && text[0] == '#' ? text.substr(1) : text;
    // Three digits count only after a '#': "#F0A" becomes "FF00AA", while a bare "F0A" is refused.
    // Six digits are taken with or without it.
    if (!text.empty() && text[0] == '#' && hex.size() == 3 && All_Of(hex, isxdigit))
        hex = {hex[0], hex[0], hex[1], hex[1], hex[2], hex[2]};  // #RGB is #RRGGBB
    if (hex.size() == 6 && All_Of(hex, isxdigit)) {
        // Six hex digits are certain here, so stoul neither throws nor overflows.
        const unsigned long rgb = std::stoul(hex, nullptr, 16);
        // Reduced as a picked colour is: by truncation to RGB565.
        choice.Colour =
            pack_rgb565(std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb));
        choice.Rgb = std::uint32_t(rgb);
        return choice;
    }
    const std::size_t comma = text.find(',');
    if (!text.empty() && text[0] == '@' && comma != std::string::npos) {
        // "@12,7" has its comma at 3 and gives "12" and "7". In "@1,2,3" the second part is "2,3",
        // which is not all digits, so it is refused.
        const std::string x = text.substr(1, comma - 1), y = text.substr(comma + 1);
        // At most five digits keep stoi within an int. A sign is no digit, so X and Y are never
        // negative and Resolve_Key need only test the upper bounds.
        if (x.size() <= 5 && y.size() <= 5 && All_Of(x, isdigit) && All_Of(y, isdigit)) {
            choice.What = KeyChoice::Kind::Pixel;
            choice.X = std::stoi(x);
            choice.Y = std::stoi(y);
            return choice;
        }
    }
    return std::nullopt;
}

bool Resolve_Key(const KeyChoice& choice, const XrgbCanvas& pixels, int width, int height,
                 MapKey& key, std::string& reason)
{
    switch (choice.What) {
    case KeyChoice::Kind::Colour:
        key = choice.Colour;
        return true;
    case KeyChoice::Kind::None:
        key = std::nullopt;
        return true;
    case KeyChoice::Kind::Pixel:
        // A click there and Set Transparent: the swatch shows the cell's
        // expansion, and packing it gives the cell back, the pixel's own cell.
        if (choice.X >= width || choice.Y >= height) {
            reason = "the key pixel (" + std::to_string(choice.X) + ", " +
                     std::to_string(choice.Y) + ") is outside the " + std::to_string(width) +
                     " x " + std::to_string(height) + " picture";
            return false;
        }
        // Rows are wordsPerLine apart, which need not equal the width.
        key = xrgb32_to_rgb565(pixels.pixels[choice.Y * pixels.wordsPerLine + choice.X]);
        return true;
    }
    return false;
}

std::optional<KeyColour> Key_Colour(const KeyChoice& choice, const XrgbCanvas& pixels, MapKey key)
{
    // No single given colour stands behind the key here: there is no key, or it comes from the
    // picture's transparency.
    if (!key || choice.FromAlpha)
        return std::nullopt;
    // Reads the pixel without testing its position; Resolve_Key has refused one outside the
    // picture.
    if (choice.What == KeyChoice::Kind::Pixel)
        return Key_Colour_Of(pixels.pixels[choice.Y * pixels.wordsPerLine + choice.X]);
    if (!choice.Rgb)
        return std::nullopt;
    return KeyColour{*choice.Rgb};
}
