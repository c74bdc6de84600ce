// Any byte string given to the picture decoders ends in a picture of the
// size its header gives, or a refusal with a reason: never a read outside the
// bytes or the pixels (AddressSanitizer watches), a crash or a hang; and the
// same colours, or the same refusal, whether its transparency is asked for or not.
// Its frames, where it reads whole, are refused with a reason or begin with
// the picture itself.

#include "Refusal.h"
#include "PictureReader.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

// Smaller than the program's limit, so that each input decodes quickly.
constexpr long long MaxSide = 512;

[[noreturn]] void Broken(const char* what)
{
    std::fprintf(stderr, "picture decoding broke its contract: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A copy of exactly size bytes, so that any read past the end is caught.
    const std::vector<std::uint8_t> bytes(data, data + size);
    Picture pictures[2];
    for (const bool transparency : {false, true}) {
        PictureSource source(bytes.data(), bytes.size());
        try {
            Picture picture = Decode_Picture(source, {}, MaxSide, transparency);
            if (picture.TooLarge != !picture.Pixels)
                Broken("a picture without pixels, or an oversized one with pixels");
            if (!picture.TooLarge && (picture.Width < 1 || picture.Height < 1 ||
                                      picture.Width > MaxSide || picture.Height > MaxSide))
                Broken("a size outside the limits");
            if (picture.HasAlpha && !transparency)
                Broken("alphas that were not asked for");
            pictures[transparency] = std::move(picture);
        } catch (const Failure& failure) {
            if (*failure.what() == '\0')
                Broken("a refusal without a reason");
        } catch (const std::bad_alloc&) {
        }
    }
    // Asking for the transparency changes no colour, and whether a picture
    // is refused.
    const Picture &plain = pictures[0], &keyed = pictures[1];
    if (bool(plain.Pixels) != bool(keyed.Pixels) || plain.TooLarge != keyed.TooLarge)
        Broken("a picture read one way and refused the other");
    if (plain.Pixels) {
        const std::size_t count = std::size_t(plain.Width) * std::size_t(plain.Height);
        for (std::size_t i = 0; i < count; ++i)
            if (((plain.Pixels.get()[i] ^ keyed.Pixels.get()[i]) & 0x00FFFFFFu) != 0)
                Broken("a colour changed by asking for the transparency");
        PictureSource source(bytes.data(), bytes.size());
        try {
            const PictureFrames frames = Decode_Picture_Frames(source);
            if (frames.Count < 1 || frames.Width != plain.Width || frames.Height != plain.Height)
                Broken("frames of another size than the picture");
            for (std::size_t i = 0; i < count; ++i)
                if (((plain.Pixels.get()[i] ^ frames.Pixels.get()[i]) & 0x00FFFFFFu) != 0)
                    Broken("a first frame that is not the picture");
        } catch (const Failure& failure) {
            if (*failure.what() == '\0')
                Broken("a refusal without a reason");
        } catch (const std::bad_alloc&) {
        }
    }
    return 0;
}
