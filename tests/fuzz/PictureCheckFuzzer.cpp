// Any byte string given to the picture structure checks ends in a verdict,
// never a read outside the bytes (AddressSanitizer watches), and a PNG key
// chunk to drop always lies inside the bytes.

#include "PictureCheck.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A copy of exactly size bytes, so that any read past the end is caught.
    const std::vector<std::uint8_t> bytes(data, data + size);
    const auto whole_bmp = [](const std::uint8_t* d, std::size_t n) { return Check_Bmp(d, n, n); };
    const auto whole_file = [](const std::uint8_t* d, std::size_t n) { return Check_Picture(d, n, n); };
    const auto start_only = [](const std::uint8_t* d, std::size_t n) { return Check_Picture(d, n / 2, n); };
    for (const auto check : {+whole_bmp, +Check_Gif, +Check_Png, +whole_file, +start_only}) {
        const PictureCheck verdict = check(bytes.data(), bytes.size());
        const bool keyInside = verdict.DropLength == 0 ||
                               (verdict.DropOffset >= 8 && verdict.DropOffset + verdict.DropLength <= size);
        if (!keyInside || verdict.Whole == !verdict.Reason.empty() ||
            (verdict.NeedsWholeFile && !verdict.Whole)) {
            std::fprintf(stderr, "picture check broke its contract\n");
            std::abort();
        }
    }
    return 0;
}
