#include "Dither.h"

#include "ColourCodecs.h"

#include <algorithm>
#include <array>

namespace {

constexpr int Step = 8;       // a map holds each channel in multiples of 8
constexpr int Largest = 248;  // 31 * 8

// The level nearest value (0 to 255).
inline int Nearest_Level(int value)
{
    return std::min(Largest, (value + Step / 2) & ~(Step - 1));
}

// The level nearest wanted that is not the key's: one channel one step away,
// the nearest such (ties to the first channel, then to the step down).
std::array<int, 3> Nearest_Other_Than_Key(const std::array<int, 3>& level,
                                          const std::array<int, 3>& wanted)
{
    std::array<int, 3> best = level;
    long bestDistance = -1;
    for (int channel = 0; channel < 3; ++channel)
        for (const int move : {-Step, Step}) {
            std::array<int, 3> other = level;
            other[channel] += move;
            if (other[channel] < 0 || other[channel] > Largest)
                continue;
            long distance = 0;
            for (int c = 0; c < 3; ++c)
                distance += long(other[c] - wanted[c]) * long(other[c] - wanted[c]);
            if (bestDistance < 0 || distance < bestDistance) {
                best = other;
                bestDistance = distance;
            }
        }
    return best;
}

}  // namespace

MapDitherer::MapDitherer(int width, MapKey key)
    : width_(width), key_(key), here_(3 * (std::size_t(width) + 2)), below_(here_.size())
{
}

void MapDitherer::Dither_Row(std::uint32_t* row)
{
    std::fill(below_.begin(), below_.end(), 0);
    if (y_++ % 2 == 0)
        Dither_Row_Towards<1>(row);
    else
        Dither_Row_Towards<-1>(row);
    here_.swap(below_);
}

template <int Direction> void MapDitherer::Dither_Row_Towards(std::uint32_t* row)
{
    const bool keyed = key_.has_value();
    const std::uint16_t key = key_.value_or(0);
    int* const here = here_.data() + 3;  // column x at here[3 * x]
    int* const below = below_.data() + 3;
    const int first = Direction > 0 ? 0 : width_ - 1;
    for (int i = 0, x = first; i < width_; ++i, x += Direction) {
        const std::uint32_t pixel = row[x];
        // The key's own pixels keep their colour, and the error that reached
        // them goes no further.
        if (keyed && xrgb32_to_rgb565(pixel) == key)
            continue;
        const int* error = here + 3 * x;
        std::array<int, 3> wanted, level;
        for (int c = 0; c < 3; ++c) {
            const int original = int(pixel >> (16 - 8 * c)) & 0xFF;
            // Rounded to the nearest level (>> rounds toward minus infinity).
            wanted[c] = std::clamp(original + ((error[c] + 8) >> 4), 0, 255);
            level[c] = Nearest_Level(wanted[c]);
        }
        if (keyed && pack_rgb565(std::uint8_t(level[0]), std::uint8_t(level[1]),
                                 std::uint8_t(level[2])) == key)
            level = Nearest_Other_Than_Key(level, wanted);
        row[x] = 0xFF000000u | std::uint32_t(level[0]) << 16 | std::uint32_t(level[1]) << 8 |
                 std::uint32_t(level[2]);
        int* const ahead = here + 3 * (x + Direction);
        int* const under = below + 3 * x;
        for (int c = 0; c < 3; ++c) {
            const int left = wanted[c] - level[c];  // in levels; spread in sixteenths
            ahead[c] += left * 7;
            under[c - 3 * Direction] += left * 3;
            under[c] += left * 5;
            under[c + 3 * Direction] += left;
        }
    }
}

void Dither_To_Map_Colours(const XrgbCanvas& canvas, int width, int height, MapKey key)
{
    MapDitherer ditherer(width, key);
    for (int y = 0; y < height; ++y)
        ditherer.Dither_Row(canvas.pixels + std::ptrdiff_t(y) * canvas.wordsPerLine);
}
