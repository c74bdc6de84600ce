#include "PictureReader.h"

#include "DecodeFailure.h"
#include "InputFile.h"
#include "PathText.h"
#include "PictureDecoder.h"
#include "PictureKind.h"
#include "WorkingImage.h"

#include <cstdlib>
#include <new>

namespace {

// No picture of at most 5000 x 5000 pixels needs a larger file.
constexpr std::uint64_t MaxPictureFileBytes = std::uint64_t(1) << 30;

std::function<void()>& Picture_Read_Hook()
{
    static std::function<void()> hook;
    return hook;
}

std::unique_ptr<PictureDecoder> Decoder_For(PictureKind kind, PictureSource& source)
{
    switch (kind) {
    case PictureKind::Bmp:
        return Make_Bmp_Decoder(source);
    case PictureKind::Gif:
        return Make_Gif_Decoder(source);
    case PictureKind::Jpeg:
        return Make_Jpeg_Decoder(source);
    case PictureKind::Png:
        return Make_Png_Decoder(source);
    default:
        throw DecodeFailure("it is not a BMP, JPEG, PNG or GIF picture");
    }
}

[[noreturn]] void Fail(const std::filesystem::path& path, const std::string& reason)
{
    throw PictureError("Cannot load image \"" + Path_Text(path) + "\": " + reason, reason);
}

}  // namespace

Picture Decode_Picture(PictureSource& source, const std::function<void()>& beforeDecode,
                       long long maxSide)
{
    std::uint8_t start[KindBytes] = {};
    std::size_t count = KindBytes;
    if (const std::uint8_t* bytes = source.Peek(count))
        std::copy(bytes, bytes + count, start);
    else if (source.Failed())
        throw DecodeFailure(source.Error());
    const std::unique_ptr<PictureDecoder> decoder =
        Decoder_For(Sniff_Picture(start, count), source);

    const PictureSize size = decoder->Read_Size();
    Picture picture;
    if (size.Width > maxSide || size.Height > maxSide) {
        picture.TooLarge = true;
        return picture;
    }
    if (size.Width <= 0 || size.Height <= 0)
        throw DecodeFailure(Damaged);
    if (beforeDecode)
        beforeDecode();
    picture.Width = int(size.Width);
    picture.Height = int(size.Height);
    // calloc hands out fresh pages for a large block, zero without a pass to
    // clear them; a decoder that skips a pixel leaves zero, never old memory.
    picture.Pixels.reset(static_cast<std::uint32_t*>(
        std::calloc(std::size_t(picture.Width) * std::size_t(picture.Height), 4)));
    if (!picture.Pixels)
        throw std::bad_alloc();
    decoder->Decode(picture.Pixels.get(), picture.Width);
    return picture;
}

Picture Read_Picture(const std::filesystem::path& path)
{
    InputFile file;
    if (!file.Open(path, "picture file"))
        Fail(path, file.Error());
    const std::uint64_t fileSize = file.Size();
    if (fileSize > MaxPictureFileBytes)
        Fail(path, "the file is larger than any picture of at most 5000 x 5000 pixels");

    PictureSource source(
        [&file](std::uint64_t offset, void* out, std::size_t count) -> std::ptrdiff_t {
            return file.Seek(offset) ? file.Read(out, count) : -1;
        },
        fileSize, [&file] { return file.Error(); });
    // A picture read from the file is whole only if the file did not shrink
    // meanwhile: the rows it lost would not be its pixels.
    const char* const changed = "the file changed while it was read";
    Picture picture;
    try {
        picture = Decode_Picture(source, Picture_Read_Hook(), MaxImageSide);
    } catch (const DecodeFailure& failure) {
        Fail(path, file.Current_Size() < fileSize ? changed : failure.what());
    }
    if (!picture.TooLarge && file.Current_Size() < fileSize)
        Fail(path, changed);
    return picture;
}

void Set_Picture_Read_Hook(std::function<void()> hook)
{
    Picture_Read_Hook() = std::move(hook);
}
