#include "PictureReader.h"

#include "WorkingImage.h"

#include <QImageReader>

namespace {

// Room for the largest accepted picture in the widest format a decoder may
// produce (5000 x 5000 at 16 bits per channel with alpha is 200 MB).
constexpr int DecodeLimitMegabytes = 512;

bool Too_Large(const QSize& size)
{
    return size.width() > MaxImageSide || size.height() > MaxImageSide;
}

[[noreturn]] void Fail(const QString& fileName, const QString& reason)
{
    throw PictureError(QStringLiteral("Cannot load image \"%1\": %2").arg(fileName, reason).toStdString());
}

// Qt's decoders hand over several formats; the packer takes XRGB words. The
// conversion to non-premultiplied ARGB32 keeps the stored colour channels (a
// premultiplied source is unpremultiplied as far as its channels exist).
QImage As_Xrgb(QImage image)
{
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
        return image;
    default:
        image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        return image;
    }
}

}  // namespace

TPicture Read_Picture(const QString& fileName)
{
    QImageReader reader(fileName);
    reader.setAutoTransform(false);
    reader.setAllocationLimit(DecodeLimitMegabytes);

    TPicture picture;
    if (Too_Large(reader.size())) {
        picture.TooLarge = true;
        return picture;
    }
    QImage image = reader.read();
    if (image.isNull())
        Fail(fileName, reader.errorString());
    if (Too_Large(image.size())) {
        picture.TooLarge = true;
        return picture;
    }
    picture.Image = As_Xrgb(std::move(image));
    if (picture.Image.isNull())
        Fail(fileName, QStringLiteral("the picture's pixel format cannot be converted"));
    return picture;
}
