/*
 * Times a step on a monotonic clock, reduces repeated measurements to one figure and builds the
 * test picture in memory; the functions share no state.
 */
#pragma once
// What both benchmarks share: the clock, medians and the photo-like picture.

#include <QImage>
#include <QRandomGenerator>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace bench {

constexpr int Side = 5000;

inline double Seconds(const std::function<void()>& step)
{
    const auto start = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double Median(std::vector<double> values)
{
    // Sorts its own copy, so the caller's list keeps its order. The list must not be empty; 1, 2,
    // 4, 10 gives 3.
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// A photo-like picture: smooth gradients and soft shapes with seeded noise.
inline QImage Photo_Like()
{
    QImage image(Side, Side, QImage::Format_RGB32);
    // The fixed seed gives the same noise in each run, so that runs stay comparable.
    QRandomGenerator random(20261215);
    for (int y = 0; y < Side; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < Side; ++x) {
            const int noise = int(random.bounded(24)) - 12;
            // The mask wraps instead of clamping: 254 + 40 becomes 38, and -12 becomes 244.
            const int r = (x * 255 / Side + ((x / 500 + y / 400) % 2) * 40 + noise) & 0xFF;
            const int g = (y * 255 / Side + noise / 2) & 0xFF;
            const int b = (((x + y) / 40) % 64 * 3 + noise) & 0xFF;
            line[x] = qRgb(r, g, b);
        }
    }
    return image;
}

}  // namespace bench
