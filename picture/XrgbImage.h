#pragma once
// A QImage of 32-bit pixels (RGB32 or ARGB32) as the core's XRGB scanlines.

#include "ImageTransfer.h"

#include <QImage>

#include <cstdint>

inline XrgbCanvas Canvas_Of(QImage& image)
{
    return XrgbCanvas{reinterpret_cast<std::uint32_t*>(image.bits()), image.bytesPerLine() / 4};
}
