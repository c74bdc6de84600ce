// Any byte string given to the picture decoders ends in a picture of the
// size its header gives, or a refusal with a reason: never a read outside the
// bytes or the pixels (AddressSanitizer watches), a crash or a hang.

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
    PictureSource source(bytes.data(), bytes.size());
    try {
        const Picture picture = Decode_Picture(source, {}, MaxSide);
        if (picture.TooLarge != !picture.Pixels)
            Broken("a picture without pixels, or an oversized one with pixels");
        if (!picture.TooLarge && (picture.Width < 1 || picture.Height < 1 ||
                                  picture.Width > MaxSide || picture.Height > MaxSide))
            Broken("a size outside the limits");
    } catch (const Failure& failure) {
        if (*failure.what() == '\0')
            Broken("a refusal without a reason");
    } catch (const std::bad_alloc&) {
    }
    return 0;
}
