#include "Fitting.h"

#include "ColourCodecs.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Where block i of count starts among length pixels: blocks of whole pixels,
// each at least one wide since count <= length.
int Block_Start(int i, int count, int length)
{
    return int(std::int64_t(i) * length / count);
}

// A mean whose cell is the key, moved to the nearest cell that a map tells
// apart from it.
std::uint32_t Away_From_Key(std::uint16_t keyCell)
{
    return rgb565_to_xrgb32(cell_apart_from_key(keyCell));
}

void Fit_Nearest(const XrgbCanvas& picture, int width, int height, const XrgbCanvas& out,
                 FitSize size)
{
    std::vector<int> columns(std::size_t(size.Width));
    for (int x = 0; x < size.Width; ++x)
        columns[std::size_t(x)] = int((2 * std::int64_t(x) + 1) * width / (2 * size.Width));
    for (int y = 0; y < size.Height; ++y) {
        const int from = int((2 * std::int64_t(y) + 1) * height / (2 * size.Height));
        const std::uint32_t* row = picture.pixels + from * picture.wordsPerLine;
        std::uint32_t* target = out.pixels + y * out.wordsPerLine;
        for (int x = 0; x < size.Width; ++x)
            target[x] = row[columns[std::size_t(x)]];
    }
}

void Fit_Area(const XrgbCanvas& picture, int width, int height, const XrgbCanvas& out, FitSize size,
              MapKey key)
{
    // Sums for one row of blocks, filled a picture row at a time.
    struct Sum {
        std::uint64_t Red = 0, Green = 0, Blue = 0;           // of the pixels that are not the key
        std::uint64_t KeyRed = 0, KeyGreen = 0, KeyBlue = 0;  // of those that are
        std::uint32_t Plain = 0, Keyed = 0;  // pixels that are not the key, and that are
    };
    std::vector<Sum> sums(std::size_t(size.Width));
    std::vector<int> blockOf(static_cast<std::size_t>(width));
    for (int x = 0, block = 0; x < width; ++x) {
        while (block + 1 < size.Width && x >= Block_Start(block + 1, size.Width, width))
            ++block;
        blockOf[std::size_t(x)] = block;
    }
    for (int y = 0; y < size.Height; ++y) {
        std::fill(sums.begin(), sums.end(), Sum{});
        const int y1 = Block_Start(y + 1, size.Height, height);
        for (int from = Block_Start(y, size.Height, height); from < y1; ++from) {
            const std::uint32_t* row = picture.pixels + from * picture.wordsPerLine;
            for (int x = 0; x < width; ++x) {
                Sum& sum = sums[std::size_t(blockOf[std::size_t(x)])];
                const std::uint32_t pixel = row[x];
                if (key && xrgb32_to_rgb565(pixel) == *key) {
                    sum.KeyRed += (pixel >> 16) & 0xFF;
                    sum.KeyGreen += (pixel >> 8) & 0xFF;
                    sum.KeyBlue += pixel & 0xFF;
                    ++sum.Keyed;
                    continue;
                }
                sum.Red += (pixel >> 16) & 0xFF;
                sum.Green += (pixel >> 8) & 0xFF;
                sum.Blue += pixel & 0xFF;
                ++sum.Plain;
            }
        }
        std::uint32_t* target = out.pixels + y * out.wordsPerLine;
        for (int x = 0; x < size.Width; ++x) {
            const Sum& sum = sums[std::size_t(x)];
            const auto mean = [](std::uint64_t total, std::uint32_t count) {
                return std::uint32_t((total + count / 2) / count);
            };
            if (sum.Keyed > sum.Plain) {
                // The mean of the key's pixels: still the key's cell (each
                // channel's mean stays among the values that truncate alike),
                // and the colour they had, so that a block of pixels that
                // only reduce to the key is told from one of its own colour.
                target[x] = mean(sum.KeyRed, sum.Keyed) << 16 | mean(sum.KeyGreen, sum.Keyed) << 8 |
                            mean(sum.KeyBlue, sum.Keyed);
                continue;
            }
            const std::uint32_t pixel = mean(sum.Red, sum.Plain) << 16 |
                                        mean(sum.Green, sum.Plain) << 8 | mean(sum.Blue, sum.Plain);
            target[x] = key && xrgb32_to_rgb565(pixel) == *key ? Away_From_Key(*key) : pixel;
        }
    }
}

}  // namespace

std::optional<FitSize> Parse_Fit_Size(const std::string& text)
{
    FitSize box;
    const char* at = text.c_str();
    for (int* side : {&box.Width, &box.Height}) {
        if (*at < '0' || *at > '9')
            return std::nullopt;
        long value = 0;
        while (*at >= '0' && *at <= '9' && value <= 5000)
            value = value * 10 + (*at++ - '0');
        if (value < 1 || value > 5000)
            return std::nullopt;
        *side = int(value);
        if (side == &box.Height)
            break;
        while (*at == ' ')
            ++at;
        if (*at != 'x' && *at != 'X')
            return std::nullopt;
        ++at;
        while (*at == ' ')
            ++at;
    }
    if (*at != '\0')
        return std::nullopt;
    return box;
}

FitSize Fitted_Size(int width, int height, FitSize box)
{
    if (width <= box.Width && height <= box.Height)
        return {width, height};
    // Whichever side meets the box first sets the scale; the other is rounded.
    const std::int64_t w = width, h = height;
    if (w * box.Height >= h * box.Width)
        return {box.Width, int(std::max<std::int64_t>(1, (2 * h * box.Width + w) / (2 * w)))};
    return {int(std::max<std::int64_t>(1, (2 * w * box.Height + h) / (2 * h))), box.Height};
}

void Fit_Pixels(const XrgbCanvas& picture, int width, int height, const XrgbCanvas& out,
                FitSize size, FitFilter filter, MapKey key)
{
    if (size.Width <= 0 || size.Height <= 0)
        return;
    if (filter == FitFilter::Nearest)
        Fit_Nearest(picture, width, height, out, size);
    else
        Fit_Area(picture, width, height, out, size, key);
}
