#pragma once
// Between Qt's QRgb (0xAARRGGBB) and the platform colour value the codecs take
// (red in bits 0-7, green 8-15, blue 16-23).

#include <QColor>

#include <cstdint>

// The colour of a pixel as a platform colour value; alpha is not kept.
inline std::uint32_t To_Colour_Value(QRgb rgb)
{
    return std::uint32_t(qRed(rgb)) | (std::uint32_t(qGreen(rgb)) << 8) |
           (std::uint32_t(qBlue(rgb)) << 16);
}

// An opaque QRgb of a platform colour value; bits above 23 are ignored.
inline QRgb To_QRgb(std::uint32_t colour)
{
    return qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}
