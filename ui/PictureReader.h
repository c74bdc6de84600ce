#pragma once

#include <QImage>
#include <QString>

#include <stdexcept>

// A picture that could not be opened or decoded; the message names the file and why.
class PictureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TPicture {
    // True when the picture is wider or higher than the working image; it is
    // then not decoded and image is null.
    bool TooLarge = false;
    // The picture's stored pixels as XRGB words (RGB32 or non-premultiplied
    // ARGB32, whose alpha is to be ignored).
    QImage Image;
};

// Decodes the picture at fileName with the decoder its extension names (or its
// content, where the extension is unknown to Qt). Its size is read from the
// header first, so that an oversized picture costs no decoding. EXIF orientation
// is not applied: the map holds the pixels as stored. A GIF gives its first frame.
// Throws PictureError.
TPicture Read_Picture(const QString& fileName);
