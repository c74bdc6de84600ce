/*
 * Turns a row of XRGB pixels into map bytes, two per pixel, by reducing each to its RGB565 cell
 * and then to an ARGB1555 word. One inlined loop is built twice, plainly and for AVX2, so both
 * copies follow the same rules. Encode_Pixel_Row tries the AVX2 copy unless the environment asks
 * for the plain one, and falls back when the processor lacks it.
 */
#include "MapRowEncoder.h"

#include "ColourCodecs.h"

#include <cstdlib>
#include <cstring>

#if defined(__GNUC__) && defined(__x86_64__)
#define GRIDMOSA_AVX2_ROW_ENCODER 1
#endif

namespace {

// The loop both copies are built from.
[[gnu::always_inline]] inline void Encode_Row(std::uint8_t* __restrict out,
                                              const std::uint32_t* __restrict pixels, int width,
                                              MapKey key)
{
    if (!key) {
        // No key: a cell is never transparent, whatever colour it has.
        for (int x = 0; x < width; ++x) {
            const std::uint16_t word = rgb565_to_opaque_argb1555(xrgb32_to_rgb565(pixels[x]));
            // Splitting the word by hand puts the low byte first on any processor: 0x83E0 is
            // stored as E0, 83.
            out[2 * x] = static_cast<std::uint8_t>(word & 0xFF);
            out[2 * x + 1] = static_cast<std::uint8_t>(word >> 8);
        }
        return;
    }
    const std::uint16_t keyColour = *key;
    for (int x = 0; x < width; ++x) {
        // The key meets the pixel after its reduction, so different XRGB colours that share a cell
        // are treated alike.
        const std::uint16_t word = rgb565_to_argb1555(xrgb32_to_rgb565(pixels[x]), keyColour);
        out[2 * x] = static_cast<std::uint8_t>(word & 0xFF);
        out[2 * x + 1] = static_cast<std::uint8_t>(word >> 8);
    }
}

#ifdef GRIDMOSA_AVX2_ROW_ENCODER
// Only this copy may contain AVX2 instructions, so it must run only after Has_Avx2 has returned
// true.
__attribute__((target("avx2"))) void Encode_Row_Avx2(std::uint8_t* __restrict out,
                                                     const std::uint32_t* __restrict pixels,
                                                     int width, MapKey key)
{
    Encode_Row(out, pixels, width, key);
}

bool Has_Avx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
#endif

bool Plain_Asked_For()
{
    const char* plain = std::getenv("GRIDMOSA_PLAIN_ROW_ENCODER");
    // Only the exact value "1" counts; "0", "yes" or an unset variable leaves AVX2 allowed.
    return plain && std::strcmp(plain, "1") == 0;
}

}  // namespace

void Encode_Pixel_Row_Plain(std::uint8_t* out, const std::uint32_t* pixels, int width, MapKey key)
{
    Encode_Row(out, pixels, width, key);
}

bool Encode_Pixel_Row_Avx2(std::uint8_t* out, const std::uint32_t* pixels, int width, MapKey key)
{
#ifdef GRIDMOSA_AVX2_ROW_ENCODER
    static const bool available = Has_Avx2();
    if (available) {
        Encode_Row_Avx2(out, pixels, width, key);
        return true;
    }
#else
    (void)out, (void)pixels, (void)width, (void)key;
#endif
    // On false nothing has been written to out, so the caller must still encode the row.
    return false;
}

void Encode_Pixel_Row(std::uint8_t* out, const std::uint32_t* pixels, int width, MapKey key)
{
    // Chosen once, on first use (a static's initialisation is thread-safe).
    static const bool plain = Plain_Asked_For();
    if (plain || !Encode_Pixel_Row_Avx2(out, pixels, width, key))
        Encode_Pixel_Row_Plain(out, pixels, width, key);
}
