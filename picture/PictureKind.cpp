#include "PictureKind.h"

#include <cstring>

PictureKind Sniff_Picture(const std::uint8_t* data, std::size_t size)
{
    // A file of two bytes or more that is all the start of a signature is
    // that kind of picture, cut short: its decoder says that its data ends.
    auto starts = [&](const char* magic, std::size_t length) {
        const std::size_t compared = size < length && size >= 2 ? size : length;
        return size >= compared && std::memcmp(data, magic, compared) == 0;
    };
    if (starts("\x89PNG\r\n\x1A\n", 8))
        return PictureKind::Png;
    if (starts("GIF87a", 6) || starts("GIF89a", 6))
        return PictureKind::Gif;
    if (starts("\xFF\xD8\xFF", 3))
        return PictureKind::Jpeg;
    if (starts("BM", 2))
        return PictureKind::Bmp;
    return PictureKind::Unknown;
}
