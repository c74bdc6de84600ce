#include "PictureReader.h"

#include "DecoderWarnings.h"
#include "FilePath.h"
#include "InputFile.h"
#include "PictureCheck.h"
#include "WorkingImage.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>

#include <cstring>

#include <new>

namespace {

// Room for the largest accepted picture in the widest format a decoder may
// produce (5000 x 5000 at 16 bits per channel with alpha is 200 MB).
constexpr int DecodeLimitMegabytes = 512;
// No picture of at most 5000 x 5000 pixels needs a larger file.
constexpr std::uint64_t MaxPictureFileBytes = std::uint64_t(1) << 30;

bool Too_Large(long long width, long long height)
{
    return width > MaxImageSide || height > MaxImageSide;
}

[[noreturn]] void Fail(const QString& fileName, const QString& reason)
{
    throw PictureError(QStringLiteral("Cannot load image \"%1\": %2")
                           .arg(QDir::toNativeSeparators(fileName), reason)
                           .toStdString(),
                       reason);
}

// The whole file, read through one handle that proved to be a regular file.
QByteArray Read_File(const QString& fileName)
{
    InputFile file;
    if (!file.Open(To_Path(fileName), "picture file"))
        Fail(fileName, QString::fromStdString(file.Error()));
    if (file.Size() > MaxPictureFileBytes)
        Fail(fileName, QStringLiteral("the file is larger than any picture of at most 5000 x 5000 pixels"));
    QByteArray bytes(qsizetype(file.Size()), Qt::Uninitialized);
    const std::ptrdiff_t got = file.Read(bytes.data(), std::size_t(bytes.size()));
    if (got < 0)
        Fail(fileName, QString::fromStdString(file.Error()));
    bytes.truncate(got);  // a file that shrank meanwhile is checked as it now is
    return bytes;
}

// A PNG colour key is left out by moving the bytes before it onto it: the rest
// of the file is not copied.
QByteArray Without(QByteArray& bytes, std::size_t offset, std::size_t length)
{
    char* data = bytes.data();
    std::memmove(data + length, data, offset);
    return QByteArray::fromRawData(data + length, bytes.size() - qsizetype(length));
}

const char* Format_Of(PictureKind kind)
{
    switch (kind) {
    case PictureKind::Bmp:
        return "bmp";
    case PictureKind::Gif:
        return "gif";
    case PictureKind::Jpeg:
        return "jpeg";
    case PictureKind::Png:
        return "png";
    default:
        return nullptr;
    }
}

// The JPEG decoder goes on over a scan that ends early, inventing grey rows,
// and only warns; bytes between segments are harmless.
bool Jpeg_Data_Ends_Early(const QStringList& warnings)
{
    for (const QString& warning : warnings) {
        if (warning.contains(QLatin1String("extraneous bytes"), Qt::CaseInsensitive))
            continue;
        if (warning.contains(QLatin1String("Premature end"), Qt::CaseInsensitive) ||
            warning.contains(QLatin1String("Corrupt JPEG data"), Qt::CaseInsensitive))
            return true;
    }
    return false;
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
    QByteArray bytes = Read_File(fileName);
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    const PictureKind kind = Sniff_Picture(data, std::size_t(bytes.size()));
    const PictureCheck check = Check_Picture(data, std::size_t(bytes.size()));

    TPicture picture;
    if (Too_Large(check.Width, check.Height)) {
        picture.TooLarge = true;
        return picture;
    }
    if (!check.Whole)
        Fail(fileName, QString::fromStdString(check.Reason));
    QByteArray decoded =
        check.DropLength ? Without(bytes, check.DropOffset, check.DropLength) : bytes;

    QBuffer buffer(&decoded);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, Format_Of(kind));
    if (kind == PictureKind::Unknown) {
        // Another kind Qt reads: the extension names the decoder, or the content.
        reader.setFormat(QFileInfo(fileName).suffix().toLower().toLatin1());
        if (!reader.canRead()) {
            buffer.seek(0);
            reader.setDevice(&buffer);
            reader.setFormat(QByteArray());
        }
    }
    reader.setAutoTransform(false);
    reader.setAllocationLimit(DecodeLimitMegabytes);

    const QSize size = reader.size();
    if (Too_Large(size.width(), size.height())) {
        picture.TooLarge = true;
        return picture;
    }
    // A zero-filled image of the size and format the decoder produces: the
    // decoders write into it, so a row they skip holds zeros, never old memory.
    QImage image;
    const QImage::Format format = reader.imageFormat();
    if (size.isValid() && !size.isEmpty() && format != QImage::Format_Invalid) {
        image = QImage(size, format);
        if (image.isNull())
            throw std::bad_alloc();
        image.fill(0);
    }
    bool decodedWhole;
    {
        DecoderWarnings warnings;
        decodedWhole = reader.read(&image);
        if (decodedWhole && kind == PictureKind::Jpeg && Jpeg_Data_Ends_Early(warnings.Warnings()))
            Fail(fileName, QStringLiteral("its data ends early"));
    }
    if (!decodedWhole)
        Fail(fileName, reader.errorString());
    if (Too_Large(image.width(), image.height())) {
        picture.TooLarge = true;
        return picture;
    }
    image.setDevicePixelRatio(1.0);
    picture.Image = As_Xrgb(std::move(image));
    if (picture.Image.isNull())
        throw std::bad_alloc();
    return picture;
}
