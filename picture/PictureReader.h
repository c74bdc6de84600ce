#pragma once

#include <QImage>
#include <QString>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>

// A picture that could not be opened or decoded; the message names the file and why.
class PictureError : public std::runtime_error {
public:
    PictureError(const std::string& message, QString reason)
        : std::runtime_error(message), reason_(std::move(reason))
    {
    }
    // Why, without the file's name: "its data ends early".
    const QString& Reason() const { return reason_; }

private:
    QString reason_;
};

struct TPicture {
    // True when the picture is wider or higher than the working image; it is
    // then not decoded and image is null.
    bool TooLarge = false;
    // The picture's stored pixels as XRGB words (RGB32 or non-premultiplied
    // ARGB32, whose alpha is to be ignored).
    QImage Image;
};

// Decodes the picture at fileName. Only a regular file is opened (a named pipe,
// a device or a folder is refused without waiting on it), and everything is read
// through that one handle: a BMP or JPEG is decoded from the file, other kinds
// from one whole read of it. BMP, GIF, PNG and JPEG are recognised by their content, other kinds by
// the name's extension. The size is read from the header first, so that an
// oversized picture costs no decoding. A picture whose data ends early is
// refused, and the decoder writes into a zero-filled image, so that no pixel
// can come from anywhere but the file. EXIF orientation is not applied and no
// device pixel ratio is taken from the name: the image holds the pixels as
// stored, one for one. A GIF gives its first frame. A PNG colour key is left
// out: every pixel keeps its stored colour. Throws PictureError, or
// std::bad_alloc when memory runs out.
TPicture Read_Picture(const QString& fileName);

// Tests only: called once a picture has been checked and before it is decoded,
// so that a test can change the file in between. Empty to remove.
void Set_Picture_Read_Hook(std::function<void()> hook);
