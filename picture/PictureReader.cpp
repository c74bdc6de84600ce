#include "PictureReader.h"

#include "DecoderWarnings.h"
#include "FilePath.h"
#include "InputFile.h"
#include "PictureCheck.h"
#include "WorkingImage.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Room for the largest accepted picture in the widest format a decoder may
// produce (5000 x 5000 at 16 bits per channel with alpha is 200 MB).
constexpr int DecodeLimitMegabytes = 512;
// No picture of at most 5000 x 5000 pixels needs a larger file.
constexpr std::uint64_t MaxPictureFileBytes = std::uint64_t(1) << 30;
// Enough for any header the checks read.
constexpr std::uint64_t HeadBytes = 64 * 1024;
// A PNG's chunk headers are read through a window of this size: one read per
// window, not one per chunk of a picture cut into thousands of small chunks.
constexpr std::uint64_t ChunkWindowBytes = 256 * 1024;

std::function<void()>& Picture_Read_Hook()
{
    static std::function<void()> hook;
    return hook;
}

const std::uint8_t* Data_Of(const QByteArray& bytes)
{
    return reinterpret_cast<const std::uint8_t*>(bytes.constData());
}

bool Too_Large(long long width, long long height)
{
    return width > MaxImageSide || height > MaxImageSide;
}

// The answer for a picture wider or higher than the working image: not decoded.
TPicture Too_Large_Picture()
{
    TPicture picture;
    picture.TooLarge = true;
    return picture;
}

// Reads of a few bytes at increasing offsets, served from a window of the file
// that is moved (one read) when a read falls outside it.
class FileWindow {
public:
    FileWindow(InputFile& file, std::uint64_t fileSize) : file_(file), fileSize_(fileSize) {}

    bool Read(std::uint64_t offset, std::uint8_t* out, std::size_t count)
    {
        if (offset < start_ || offset + count > start_ + window_.size()) {
            if (offset > fileSize_ || count > ChunkWindowBytes)
                return false;
            window_.resize(std::size_t(std::min(ChunkWindowBytes, fileSize_ - offset)));
            start_ = offset;
            if (window_.size() < count || !file_.Read_At(offset, window_.data(), window_.size())) {
                window_.clear();  // nothing of a failed read is served later
                return false;
            }
        }
        std::memcpy(out, window_.data() + (offset - start_), count);
        return true;
    }

private:
    InputFile& file_;
    std::uint64_t fileSize_;
    std::uint64_t start_ = 0;
    std::vector<std::uint8_t> window_;
};

// Zeroed memory for a decode target. calloc hands out fresh pages for a large
// block, which are zero without being written, so no pass over the image is
// spent on clearing it.
void* Zeroed_Pixels(std::size_t bytes)
{
    void* pixels = std::calloc(bytes, 1);
    if (!pixels)
        throw std::bad_alloc();
    return pixels;
}

[[noreturn]] void Fail(const QString& fileName, const QString& reason)
{
    throw PictureError(QStringLiteral("Cannot load image \"%1\": %2")
                           .arg(QDir::toNativeSeparators(fileName), reason)
                           .toStdString(),
                       reason);
}

// Up to count more bytes of the file, appended to bytes; fewer where the file
// has shrunk meanwhile (it is then checked as it now is).
void Read_More(InputFile& file, const QString& fileName, QByteArray& bytes, std::uint64_t count)
{
    const qsizetype start = bytes.size();
    bytes.resize(start + qsizetype(count));
    const std::ptrdiff_t got = file.Read(bytes.data() + start, std::size_t(count));
    if (got < 0)
        Fail(fileName, QString::fromStdString(file.Error()));
    bytes.truncate(start + got);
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

// The checks' verdict on a file, with the bytes they read: its first bytes, or
// all of it (whole) where a check or the decoder needs a copy.
struct CheckedFile {
    PictureKind Kind = PictureKind::Unknown;
    PictureCheck Check;
    QByteArray Bytes;
    bool Whole = false;
};

// The first bytes tell the kind and, for a BMP or a JPEG, all that the checks
// need; a PNG's chunks are walked in the file. Those are then decoded from the
// file itself, not from a copy.
CheckedFile Check_File(InputFile& file, const QString& fileName, std::uint64_t fileSize)
{
    CheckedFile checked;
    QByteArray& bytes = checked.Bytes;
    Read_More(file, fileName, bytes, std::min(fileSize, HeadBytes));
    checked.Whole = std::uint64_t(bytes.size()) >= fileSize;
    checked.Kind = Sniff_Picture(Data_Of(bytes), std::size_t(bytes.size()));
    if (!checked.Whole && checked.Kind == PictureKind::Png) {
        FileWindow window(file, fileSize);
        checked.Check =
            Check_Png_Chunks([&](std::uint64_t offset, std::uint8_t* out,
                                 std::size_t count) { return window.Read(offset, out, count); },
                             fileSize);
        // A colour key is left out of a copy of the whole file.
        checked.Check.NeedsWholeFile = checked.Check.Whole && checked.Check.DropLength > 0;
    } else {
        checked.Check = Check_Picture(Data_Of(bytes), std::size_t(bytes.size()), fileSize);
    }
    if (checked.Check.NeedsWholeFile) {
        if (!file.Seek(std::uint64_t(bytes.size())))
            Fail(fileName, QString::fromStdString(file.Error()));
        Read_More(file, fileName, bytes, fileSize - std::uint64_t(bytes.size()));
        checked.Check =
            Check_Picture(Data_Of(bytes), std::size_t(bytes.size()), std::uint64_t(bytes.size()));
        checked.Whole = true;
    }
    return checked;
}

// A zero-filled image of the size and format the decoder produces: the
// decoders write into it, so a row they skip holds zeros, never old memory.
// Null where the decoder does not tell (GIF): it then makes its own.
QImage Zeroed_Target(const QImageReader& reader, const QSize& size)
{
    const QImage::Format format = reader.imageFormat();
    if (!size.isValid() || size.isEmpty() || format == QImage::Format_Invalid)
        return QImage();
    // Scanlines padded to 32 bits, as QImage lays them out.
    const qsizetype bitsPerPixel = QImage::toPixelFormat(format).bitsPerPixel();
    const qsizetype bytesPerLine = (size.width() * bitsPerPixel + 31) / 32 * 4;
    void* pixels = Zeroed_Pixels(std::size_t(bytesPerLine) * std::size_t(size.height()));
    QImage image(static_cast<uchar*>(pixels), size.width(), size.height(), bytesPerLine, format,
                 [](void* block) { std::free(block); }, pixels);
    if (image.isNull()) {
        std::free(pixels);
        throw std::bad_alloc();
    }
    return image;
}

// Decodes into image; a JPEG whose scan ends early is refused, though Qt's
// decoder only warns of it.
void Decode(QImageReader& reader, PictureKind kind, const QString& fileName, QImage& image)
{
    DecoderWarnings warnings;
    if (!reader.read(&image))
        Fail(fileName, reader.errorString());
    if (kind == PictureKind::Jpeg && Jpeg_Data_Ends_Early(warnings.Warnings()))
        Fail(fileName, QStringLiteral("its data ends early"));
}

}  // namespace

void Set_Picture_Read_Hook(std::function<void()> hook)
{
    Picture_Read_Hook() = std::move(hook);
}

TPicture Read_Picture(const QString& fileName)
{
    InputFile file;
    if (!file.Open(To_Path(fileName), "picture file"))
        Fail(fileName, QString::fromStdString(file.Error()));
    const std::uint64_t fileSize = file.Size();
    if (fileSize > MaxPictureFileBytes)
        Fail(fileName,
             QStringLiteral("the file is larger than any picture of at most 5000 x 5000 pixels"));

    CheckedFile checked = Check_File(file, fileName, fileSize);
    const PictureCheck& check = checked.Check;
    QByteArray& bytes = checked.Bytes;
    const bool whole = checked.Whole;

    if (Too_Large(check.Width, check.Height))
        return Too_Large_Picture();
    if (!check.Whole)
        Fail(fileName, QString::fromStdString(check.Reason));

    if (Picture_Read_Hook())
        Picture_Read_Hook()();
    const PictureKind kind = checked.Kind;
    QByteArray decoded =
        check.DropLength ? Without(bytes, check.DropOffset, check.DropLength) : bytes;
    QBuffer buffer(&decoded);
    QFile source;
    QIODevice* device = &buffer;
    if (whole) {
        buffer.open(QIODevice::ReadOnly);
    } else {
        bytes.clear();
        if (!source.open(file.Descriptor(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle) ||
            !source.seek(0))
            Fail(fileName, source.errorString());
        device = &source;
    }
    QImageReader reader(device, Format_Of(kind));
    if (kind == PictureKind::Unknown) {
        // Another kind Qt reads: the extension names the decoder, or the content.
        reader.setFormat(QFileInfo(fileName).suffix().toLower().toLatin1());
        if (!reader.canRead()) {
            device->seek(0);
            reader.setDevice(device);
            reader.setFormat(QByteArray());
        }
    }
    reader.setAutoTransform(false);
    reader.setAllocationLimit(DecodeLimitMegabytes);

    const QSize size = reader.size();
    if (Too_Large(size.width(), size.height()))
        return Too_Large_Picture();
    QImage image = Zeroed_Target(reader, size);
    Decode(reader, kind, fileName, image);
    // Read from the file itself, a picture is whole only if the file did not
    // shrink meanwhile: the rows it lost would be zeros, not its pixels.
    if (!whole && file.Current_Size() < fileSize)
        Fail(fileName, QStringLiteral("the file changed while it was read"));
    if (Too_Large(image.width(), image.height()))
        return Too_Large_Picture();
    image.setDevicePixelRatio(1.0);
    TPicture picture;
    picture.Image = As_Xrgb(std::move(image));
    if (picture.Image.isNull())
        throw std::bad_alloc();
    return picture;
}
