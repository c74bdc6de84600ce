#pragma once
// A picture's own transparency made its map's key: the pixels its file marks
// transparent take a key colour that no opaque pixel has in the map's bits, so
// that the map holds exactly those pixels transparent. Nothing is blended: a
// half-transparent pixel is opaque or transparent by its alpha alone, and an
// opaque one keeps its own colour unless it is the key's in the map.

#include "ImageTransfer.h"

#include <cstddef>
#include <cstdint>
#include <optional>

// Below this alpha (of 255) a pixel is transparent.
constexpr std::uint32_t AlphaThreshold = 128;

// The key a picture with no opaque pixel of its colour gets, where it is free:
// magenta, the sprite makers' usual key.
constexpr std::uint16_t PreferredAlphaKey = 0xF81F;

struct AlphaKeying {
    std::size_t Transparent = 0;  // pixels the file marks transparent
    std::uint16_t Key = 0;        // their colour now, RGB565 with its lowest green bit 0
    bool KeyChosen = false;       // the key was chosen here, none being given
    std::size_t Moved = 0;        // opaque pixels moved off the given key
};

// The canvas's words hold each pixel's alpha in the top byte. Where some pixel
// is transparent, every transparent one becomes the key's opaque XRGB word,
// and every opaque one whose map colour is the key's becomes one green step
// of the map away from it. The key is wanted, its lowest green bit dropped
// (the map does not hold it), or else PreferredAlphaKey if no opaque pixel
// has its map colour, or the first map colour after it that none has. With
// no transparent pixel, nothing changes and Transparent is 0.
AlphaKeying Key_From_Alpha(const XrgbCanvas& canvas, int width, int height,
                           std::optional<std::uint16_t> wanted);

// Key_From_Alpha row by row, for a picture whose rows are not all held: the
// key is fixed before the first row, the one wanted or else PreferredAlphaKey
// on the guess that no opaque pixel has its map colour. Each row is keyed in
// place as Key_From_Alpha keys it.
class RowAlphaKey {
public:
    explicit RowAlphaKey(std::optional<std::uint16_t> wanted);
    std::uint16_t Key() const { return key_; }
    void Key_Row(std::uint32_t* row, int width);
    // Whether the rows keyed are what Key_From_Alpha makes of them all: some
    // pixel is transparent, and the key was wanted or the guess held. If not,
    // the picture is to be keyed whole.
    bool Same_As_Whole() const;
    AlphaKeying Keying() const;

private:
    bool wanted_;
    std::uint16_t key_;
    std::size_t transparent_ = 0;
    std::size_t met_ = 0;  // opaque pixels of the key's map colour
};
