// Any byte string given to the map reader as a file is either refused with
// FileError and changes nothing, or read whole: every cell of its extent
// holds the decoded pixel, no cell outside it changes, and the key is the colour
// of the last transparent pixel. Anything else stops the fuzzer.

#include "ColourCodecs.h"
#include "MapFile.h"
#include "WorkingImage.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Bit 5 is set: the reader never stores a cell with its lowest green bit set.
constexpr std::uint16_t Sentinel = 0xA5A5;

void Check(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "map reader broke its contract: %s\n", what);
        std::abort();
    }
}

std::uint16_t Word(const std::uint8_t* data, std::size_t index)
{
    return static_cast<std::uint16_t>(data[index * 2] | (data[index * 2 + 1] << 8));
}

const std::filesystem::path& Map_Path()
{
    static const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("gridmosa-fuzz-" + std::to_string(getpid()) + ".map");
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        std::ofstream file(Map_Path(), std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    const int width = size >= 4 ? data[0] | (data[1] << 8) : 0;
    const int height = size >= 4 ? data[2] | (data[3] << 8) : 0;
    const bool whole = size >= 4 && width <= MaxImageSide && height <= MaxImageSide &&
                       size >= 4 + std::size_t(2) * width * height;

    // Cells at the corners of the extent, just outside it, and at the grid's end.
    auto inGrid = [](int v) { return std::min(v, PixArraySize - 1); };
    const std::vector<std::pair<int, int>> probes = {
        {0, 0},
        {inGrid(width), 0},
        {0, inGrid(height)},
        {inGrid(std::max(width - 1, 0)), inGrid(std::max(height - 1, 0))},
        {inGrid(width), inGrid(height)},
        {PixArraySize - 1, PixArraySize - 1}};
    for (auto [x, y] : probes)
        PixArray[x][y] = Sentinel;
    TranspColor = Sentinel;

    const bool paint = whole && std::size_t(width) * height <= 4096;
    std::vector<std::uint32_t> canvas(paint ? std::size_t(width) * height : 0, 0);
    int headers = 0;
    bool read = true;
    try {
        Read_Map(Map_Path(), [&](std::uint16_t w, std::uint16_t h) {
            ++headers;
            Check(w == width && h == height, "header handed over differs from the file");
            return paint ? XrgbCanvas{canvas.data(), width} : XrgbCanvas{};
        });
    } catch (const FileError&) {
        read = false;
    }

    Check(read == whole, read ? "a bad file was read" : "a whole file was refused");
    if (!read) {
        Check(headers == 0, "a refused file handed over its header");
        for (auto [x, y] : probes)
            Check(PixArray[x][y] == Sentinel, "a refused file changed a cell");
        Check(TranspColor == Sentinel, "a refused file changed the key");
        return 0;
    }

    Check(headers == 1, "the header was not handed over once");
    const std::uint8_t* pixels = data + 4;
    for (auto [x, y] : probes) {
        const bool inside = x < width && y < height;
        const std::uint16_t expected =
            inside ? argb1555_to_rgb565(Word(pixels, std::size_t(y) * width + x)) : Sentinel;
        Check(PixArray[x][y] == expected,
              inside ? "a cell was decoded wrongly" : "a cell outside the map changed");
    }
    std::uint16_t key = Sentinel;
    for (std::size_t i = 0; i < std::size_t(width) * height; ++i)
        if (argb1555_is_transparent(Word(pixels, i)))
            key = argb1555_to_rgb565(Word(pixels, i));
    Check(TranspColor == key, "the key is not the last transparent pixel's colour");
    for (std::size_t i = 0; i < canvas.size(); ++i)
        Check(canvas[i] == rgb565_to_xrgb32(argb1555_to_rgb565(Word(pixels, i))),
              "a painted pixel is wrong");
    return 0;
}
