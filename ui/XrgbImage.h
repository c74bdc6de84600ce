#pragma once
// A QImage of 32-bit pixels (RGB32) as the core's XRGB scanlines, and a decoded
// picture's pixels taken over as such an image without a copy.

#include "ImageTransfer.h"
#include "Picture.h"

#include <QImage>

#include <cstdint>
#include <new>

inline XrgbCanvas Canvas_Of(QImage& image)
{
    return XrgbCanvas{reinterpret_cast<std::uint32_t*>(image.bits()), image.bytesPerLine() / 4};
}

// The picture's pixels as an RGB32 image, which frees them when it ends; the
// picture is left with none.
inline QImage Image_Of(Picture& picture)
{
    void* pixels = picture.Pixels.get();
    QImage image(static_cast<uchar*>(pixels), picture.Width, picture.Height,
                 qsizetype(picture.Width) * 4, QImage::Format_RGB32,
                 [](void* block) { std::free(block); }, pixels);
    if (image.isNull())
        throw std::bad_alloc();
    picture.Pixels.release();
    return image;
}
