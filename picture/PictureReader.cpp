#include "PictureReader.h"

#include "Refusal.h"
#include "InputFile.h"
#include "PathText.h"
#include "PictureDecoder.h"
#include "PictureKind.h"
#include "WorkingImage.h"

#include <algorithm>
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

// The decoder for the kind that the source's first bytes tell.
std::unique_ptr<PictureDecoder> Decoder_For(PictureSource& source)
{
    std::uint8_t start[KindBytes] = {};
    std::size_t count = KindBytes;
    if (const std::uint8_t* bytes = source.Peek(count))
        std::copy(bytes, bytes + count, start);
    else if (source.Failed())
        throw Failure(source.Error());
    switch (Sniff_Picture(start, count)) {
    case PictureKind::Bmp:
        return Make_Bmp_Decoder(source);
    case PictureKind::Gif:
        return Make_Gif_Decoder(source);
    case PictureKind::Jpeg:
        return Make_Jpeg_Decoder(source);
    case PictureKind::Png:
        return Make_Png_Decoder(source);
    default:
        throw Failure("it is not a BMP, JPEG, PNG or GIF picture");
    }
}

// The size from the header, checked: a picture of no pixels is damaged.
PictureSize Checked_Size(PictureDecoder& decoder)
{
    const PictureSize size = decoder.Read_Size();
    if (size.Width <= 0 || size.Height <= 0)
        throw Failure(Damaged);
    return size;
}

// Rows of a canvas that say how far the decoder has come, in whole percent,
// each time that changes (rows asked for again count once more: a rough guide).
class ProgressRows final : public CanvasRows {
public:
    ProgressRows(std::uint32_t* pixels, int width, int height,
                 const std::function<void(int)>& progress)
        : CanvasRows(pixels, width), height_(height), progress_(progress)
    {
    }
    std::uint32_t* Row(long long y) override
    {
        const int percent = int(std::min<long long>(99, ++asked_ * 100 / std::max(height_, 1LL)));
        if (percent != shown_)
            progress_(shown_ = percent);
        return CanvasRows::Row(y);
    }

private:
    long long height_, asked_ = 0;
    int shown_ = -1;
    const std::function<void(int)>& progress_;
};

// A picture of width x height whose pixels decode writes.
Picture Decoded(int width, int height, const std::function<void(PixelRows&)>& decode,
                const std::function<void(int)>& progress = {})
{
    Picture picture;
    picture.Width = width;
    picture.Height = height;
    // calloc hands out fresh pages for a large block, zero without a pass to
    // clear them; a decoder that skips a pixel leaves zero, never old memory.
    picture.Pixels.reset(
        static_cast<std::uint32_t*>(std::calloc(std::size_t(width) * std::size_t(height), 4)));
    if (!picture.Pixels)
        throw std::bad_alloc();
    if (progress) {
        ProgressRows rows(picture.Pixels.get(), width, height, progress);
        decode(rows);
    } else {
        CanvasRows rows(picture.Pixels.get(), width);
        decode(rows);
    }
    return picture;
}

// The pixels that a picture's frames may make together: as many as the
// largest picture that can be loaded.
constexpr std::size_t MaxFramesPixels = std::size_t(MaxImageSide) * MaxImageSide;

// Every frame the decoder gives, after its first, each starting from a copy
// of the one before and drawn over it.
PictureFrames Decoded_Frames(PictureDecoder& decoder, int width, int height)
{
    PictureFrames frames;
    frames.Width = width;
    frames.Height = height;
    const std::size_t frameWords = std::size_t(width) * std::size_t(height);
    Picture first = Decoded(width, height, [&decoder](PixelRows& rows) { decoder.Decode(rows); });
    frames.Pixels = std::move(first.Pixels);
    frames.Count = 1;
    std::size_t room = 1;  // frames the block has room for
    while (decoder.Next_Frame()) {
        if ((std::size_t(frames.Count) + 1) * frameWords > MaxFramesPixels)
            throw Failure("its frames make more pixels together than a picture of 5000 x 5000");
        if (std::size_t(frames.Count) == room) {
            room = std::min(room * 2, MaxFramesPixels / frameWords);
            void* grown = std::realloc(frames.Pixels.get(), room * frameWords * 4);
            if (!grown)
                throw std::bad_alloc();
            frames.Pixels.release();
            frames.Pixels.reset(static_cast<std::uint32_t*>(grown));
        }
        std::uint32_t* next = frames.Pixels.get() + std::size_t(frames.Count) * frameWords;
        std::copy_n(next - frameWords, frameWords, next);
        CanvasRows rows(next, width);
        decoder.Decode_Frame(rows);
        ++frames.Count;
    }
    frames.HasAlpha = decoder.Transparency_Decoded();
    frames.FramesNotRead = decoder.Frames_Not_Read();
    return frames;
}

}  // namespace

struct PictureFile::Opened {
    std::filesystem::path path;
    InputFile file;
    bool opened = false;  // a regular file, open for reading
    std::uint64_t size = 0;
    std::unique_ptr<PictureSource> source;
    std::unique_ptr<PictureDecoder> decoder;
    PictureSize pictureSize;
};

PictureFile::PictureFile(const std::filesystem::path& path, bool wantTransparency)
    : file_(std::make_unique<Opened>())
{
    Opened& opened = *file_;
    opened.path = path;
    if (!opened.file.Open(path, "picture file"))
        Fail(opened.file.Error());
    opened.opened = true;
    opened.size = opened.file.Size();
    if (opened.size > MaxPictureFileBytes)
        Fail("the file is larger than any picture of at most 5000 x 5000 pixels");
    InputFile& file = opened.file;
    opened.source = std::make_unique<PictureSource>(
        [&file](std::uint64_t offset, void* out, std::size_t count) -> std::ptrdiff_t {
            return file.Seek(offset) ? file.Read(out, count) : -1;
        },
        opened.size, [&file] { return file.Error(); });
    try {
        opened.decoder = Decoder_For(*opened.source);
        if (wantTransparency)
            opened.decoder->Want_Transparency();
        opened.pictureSize = Checked_Size(*opened.decoder);
    } catch (const Failure& failure) {
        Fail(failure.what());
    }
}

PictureFile::~PictureFile() = default;

bool PictureFile::Too_Large() const
{
    return file_->pictureSize.Width > MaxImageSide || file_->pictureSize.Height > MaxImageSide;
}

PictureSize PictureFile::Stated_Size() const
{
    return file_->pictureSize;
}

int PictureFile::Width() const
{
    return int(std::min<long long>(file_->pictureSize.Width, MaxImageSide + 1));
}

int PictureFile::Height() const
{
    return int(std::min<long long>(file_->pictureSize.Height, MaxImageSide + 1));
}

bool PictureFile::Streams() const
{
    return file_->decoder->Streams();
}

bool PictureFile::Streams_From_The_Top() const
{
    return file_->decoder->Streams_From_The_Top();
}

void PictureFile::Read_Checked(const std::function<void()>& read)
{
    if (Picture_Read_Hook())
        Picture_Read_Hook()();
    try {
        read();
    } catch (const Failure& failure) {
        Fail(failure.what());
    }
    // A picture is its file's only if the file did not change meanwhile: rows
    // read before and after a rewrite would mix two pictures, and rows lost
    // to a shrinking file would not be its pixels.
    if (file_->file.Changed())
        Fail("the file changed while it was read");
}

void PictureFile::Decode(PixelRows& rows)
{
    Read_Checked([&] { file_->decoder->Decode(rows); });
}

bool PictureFile::Transparency_Decoded() const
{
    return file_->decoder->Transparency_Decoded();
}

std::optional<bool> PictureFile::Alphas_Before_Decoding() const
{
    return file_->decoder->Alphas_Before_Decoding();
}

Picture PictureFile::Decode(const std::function<void(int percent)>& progress)
{
    Picture picture = Decoded(
        Width(), Height(), [this](PixelRows& rows) { Decode(rows); }, progress);
    picture.HasAlpha = Transparency_Decoded();
    return picture;
}

PictureFrames PictureFile::Decode_Frames()
{
    PictureFrames frames;
    Read_Checked([&] { frames = Decoded_Frames(*file_->decoder, Width(), Height()); });
    return frames;
}

void PictureFile::Fail(const std::string& reason) const
{
    // A decoder that failed on a file that changed since it was opened met
    // the change, not a damaged picture.
    const bool changed = file_->opened && file_->file.Changed();
    const std::string why = changed ? "the file changed while it was read" : reason;
    throw FileError("load image", file_->path, why);
}

std::string Too_Large_Text(long long width, long long height)
{
    return "Wrong Image size: " + std::to_string(width) + " x " + std::to_string(height) +
           ", larger than " + std::to_string(MaxImageSide) + " x " + std::to_string(MaxImageSide);
}

bool Is_Picture_File(const std::filesystem::path& path)
{
    InputFile file;
    std::uint8_t start[KindBytes];
    if (!file.Open(path, "picture file"))
        return false;
    const std::ptrdiff_t count = file.Read(start, KindBytes);
    return count > 0 && Sniff_Picture(start, std::size_t(count)) != PictureKind::Unknown;
}

Picture Read_Picture(const std::filesystem::path& path,
                     const std::function<void(const PictureFile&)>& beforeDecode,
                     const std::function<void(int percent)>& progress, bool wantTransparency)
{
    PictureFile file(path, wantTransparency);
    if (file.Too_Large()) {
        Picture picture;
        picture.TooLarge = true;
        picture.StatedWidth = file.Stated_Size().Width;
        picture.StatedHeight = file.Stated_Size().Height;
        return picture;
    }
    if (beforeDecode)
        beforeDecode(file);
    return file.Decode(progress);
}

Picture Decode_Picture(PictureSource& source, const std::function<void()>& beforeDecode,
                       long long maxSide, bool wantTransparency)
{
    const std::unique_ptr<PictureDecoder> decoder = Decoder_For(source);
    if (wantTransparency)
        decoder->Want_Transparency();
    const PictureSize size = Checked_Size(*decoder);
    if (size.Width > maxSide || size.Height > maxSide) {
        Picture picture;
        picture.TooLarge = true;
        return picture;
    }
    if (beforeDecode)
        beforeDecode();
    Picture picture = Decoded(int(size.Width), int(size.Height),
                              [&decoder](PixelRows& rows) { decoder->Decode(rows); });
    picture.HasAlpha = decoder->Transparency_Decoded();
    return picture;
}

PictureFrames Decode_Picture_Frames(PictureSource& source, bool wantTransparency)
{
    const std::unique_ptr<PictureDecoder> decoder = Decoder_For(source);
    if (wantTransparency)
        decoder->Want_Transparency();
    const PictureSize size = Checked_Size(*decoder);
    if (size.Width > MaxImageSide || size.Height > MaxImageSide)
        throw Failure("it is larger than 5000 x 5000");
    return Decoded_Frames(*decoder, int(size.Width), int(size.Height));
}

void Set_Picture_Read_Hook(std::function<void()> hook)
{
    Picture_Read_Hook() = std::move(hook);
}
