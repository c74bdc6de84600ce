#pragma once
// One row of pixels packed to cells and encoded against a key, as a map's
// little-endian words: most of a conversion's own work on a large picture.
// Built twice where the compiler can, plainly and for AVX2; the AVX2 code is
// used where the processor has it, unless GRIDMOSA_PLAIN_ROW_ENCODER=1 is set
// (to compare the two, or to measure what the AVX2 code buys). Both give the
// same bytes.

#include <cstdint>
#include <optional>

using MapKey = std::optional<std::uint16_t>;  // the key's cell; none: every pixel opaque

// Encodes width XRGB pixels into out (2 * width bytes), with the code chosen.
void Encode_Pixel_Row(std::uint8_t* out, const std::uint32_t* pixels, int width, MapKey key);

// The plain code, always.
void Encode_Pixel_Row_Plain(std::uint8_t* out, const std::uint32_t* pixels, int width, MapKey key);
// The AVX2 code: false, with nothing written, where this processor or build
// has none.
bool Encode_Pixel_Row_Avx2(std::uint8_t* out, const std::uint32_t* pixels, int width, MapKey key);
