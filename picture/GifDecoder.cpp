// GIF through giflib: the first frame, with its colours as stored; its
// transparent index, where transparency is wanted, gives alpha 0. The frames
// after it, asked for one by one, are drawn over it as a viewer shows them:
// each frame's disposal (left, cleared to the background or to transparent,
// or restored) before the next is drawn, and a frame's transparent pixels
// leaving what is beneath. giflib reports
// a frame whose codes end early or whose data blocks run past the file by its
// error codes; an index beyond the colour table, a code that no table entry
// holds and data that goes on past the last pixel, which giflib passes on,
// are refused here.

#include "Refusal.h"
#include "GifLzwWalk.h"
#include "PictureDecoder.h"
#include "WorkingImage.h"

#include <algorithm>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include <gif_lib.h>

namespace {

// Clear codes allowed beyond one each 64 pixels (an encoder that never lets
// its codes grow past 8 bits writes one each 254). giflib empties its table
// of 4,096 entries at each, about 0.3 microseconds here: the most allowed for
// a 5000 x 5000 frame cost about a seventh of a second, while a file of
// nothing but clear codes could cost minutes.
constexpr std::uint64_t MaxClears = 1 << 16;

// The pixels that the frames of one file may hold together: as many as the
// largest picture that can be loaded, so that no animation costs more.
constexpr std::uint64_t MaxFramePixels = std::uint64_t(MaxImageSide) * MaxImageSide;

// A frame's disposal, from its graphic control: what becomes of it before
// the next frame is drawn.
enum class Disposal { Leave, Background, Previous };

Disposal Disposal_Of(int method)
{
    // 0 (none given) and 1 leave the frame; 4 to 7 are not defined, and
    // viewers leave the frame for them too.
    return method == 2 ? Disposal::Background : method == 3 ? Disposal::Previous : Disposal::Leave;
}

struct FrameRect {
    long long left = 0, top = 0, right = 0, bottom = 0;  // clipped to the screen
};

int Read_Bytes(GifFileType* gif, GifByteType* out, int count)
{
    return int(static_cast<PictureSource*>(gif->UserData)->Read(out, std::size_t(count)));
}

// Opaque: alpha 255 in the top byte.
std::uint32_t Xrgb_Of(const GifColorType& colour)
{
    return 0xFF000000u | (std::uint32_t(colour.Red) << 16) | (std::uint32_t(colour.Green) << 8) |
           colour.Blue;
}

class GifDecoder : public PictureDecoder {
public:
    explicit GifDecoder(PictureSource& file) : file_(file) {}

    ~GifDecoder() override
    {
        if (gif_)
            DGifCloseFile(gif_, nullptr);
    }

    PictureSize Read_Size() override
    {
        int error = 0;
        gif_ = DGifOpen(&file_, Read_Bytes, &error);
        if (!gif_)
            Fail(error);
        if (gif_->SWidth > MaxImageSide || gif_->SHeight > MaxImageSide)
            return {gif_->SWidth, gif_->SHeight};  // refused by its size alone
        if (!Find_Frame())
            throw Failure("it holds no image");
        const GifImageDesc& frame = gif_->Image;
        // A screen of no size takes the frame's, as browsers do.
        width_ = gif_->SWidth > 0 ? gif_->SWidth : frame.Left + frame.Width;
        height_ = gif_->SHeight > 0 ? gif_->SHeight : frame.Top + frame.Height;
        // Decoding costs what the frame holds, even where the screen clips
        // it: no more than the largest picture that can be loaded.
        const bool tooLarge = width_ > MaxImageSide || height_ > MaxImageSide;
        if (!tooLarge &&
            (frame.Left + frame.Width > MaxImageSide || frame.Top + frame.Height > MaxImageSide))
            throw Failure("its first frame reaches beyond 5000 x 5000 pixels");
        return {width_, height_};
    }

    bool Transparency_Decoded() const override { return wantTransparency_ && transparencySeen_; }

    // The screen is filled before the frame, and an interlaced frame's rows
    // come in four passes.
    bool Streams() const override { return false; }

    void Decode(PixelRows& rows) override
    {
        Check_Frame();
        Fill_Around_Frame(rows);
        Draw_Frame(rows, false);
    }

    bool Next_Frame() override
    {
        Remember_Disposal();
        if (!Find_Frame())
            return false;
        ++frameNumber_;
        const GifImageDesc& frame = gif_->Image;
        if (frame.Left + frame.Width > MaxImageSide || frame.Top + frame.Height > MaxImageSide)
            throw Failure("its frame " + std::to_string(frameNumber_) +
                          " reaches beyond 5000 x 5000 pixels");
        return true;
    }

    void Decode_Frame(PixelRows& rows) override
    {
        Check_Frame();
        Dispose_Last(rows);
        if (disposal_ == Disposal::Previous)
            Keep_Beneath(rows);
        Draw_Frame(rows, true);
    }

private:
    // Skips extensions up to the next image descriptor and reads it, with
    // the graphic control before it; false at the file's end.
    bool Find_Frame()
    {
        transparentIndex_ = -1;
        disposal_ = Disposal::Leave;
        for (;;) {
            GifRecordType type;
            if (DGifGetRecordType(gif_, &type) != GIF_OK)
                Fail(gif_->Error);
            if (type == IMAGE_DESC_RECORD_TYPE) {
                // The descriptor, the colour table and the minimum code size.
                if (DGifGetImageDesc(gif_) != GIF_OK)
                    Fail(gif_->Error);
                dataAt_ = file_.Position();
                Read_Minimum_Code_Size();
                // A frame of no pixels (0 wide or high) is one that draws
                // nothing, as browsers and giftopnm play it.
                const GifImageDesc& frame = gif_->Image;
                if (frame.Left < 0 || frame.Top < 0 || frame.Width < 0 || frame.Height < 0)
                    throw Failure(Damaged);
                return true;
            }
            if (type == TERMINATE_RECORD_TYPE)
                return false;
            if (type != EXTENSION_RECORD_TYPE)
                throw Failure(Damaged);
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif_, &code, &block) != GIF_OK)
                Fail(gif_->Error);
            // The frame's graphic control: its flags, delay and transparent index.
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
                transparentIndex_ = (block[1] & 1) ? block[4] : -1;
                disposal_ = Disposal_Of((block[1] >> 2) & 7);
            }
            while (block)
                if (DGifGetExtensionNext(gif_, &block) != GIF_OK)
                    Fail(gif_->Error);
        }
    }

    // The screen around a first frame that does not cover it shows the
    // background colour that the file names; a file that names none leaves
    // those pixels unknown.
    void Fill_Around_Frame(PixelRows& rows)
    {
        const GifImageDesc& frame = gif_->Image;
        if (frame.Left == 0 && frame.Top == 0 && frame.Width >= width_ && frame.Height >= height_)
            return;
        const ColorMapObject* screen = gif_->SColorMap;
        if (!screen || gif_->SBackGroundColor >= screen->ColorCount)
            throw Failure("its first frame does not cover the picture, and it names no "
                          "background colour");
        std::uint32_t background = Xrgb_Of(screen->Colors[gif_->SBackGroundColor]);
        // A background that is the transparent index shows as transparent.
        if (Transparency_Decoded() && gif_->SBackGroundColor == transparentIndex_)
            background &= 0x00FFFFFFu;
        for (long long y = 0; y < height_; ++y)
            std::fill_n(rows.Row(y), width_, background);
    }

    // The frame's colour table and codes, before any of its pixels is drawn.
    // The codes must end where the pixels end, and restart the code table no
    // more often than a picture needs (giflib empties its whole table at each
    // clear code, so a stream of them would cost far more than any picture).
    // The frames together hold no more pixels than the largest picture.
    void Check_Frame()
    {
        const GifImageDesc& frame = gif_->Image;
        table_ = frame.ColorMap ? frame.ColorMap : gif_->SColorMap;
        if (!table_)
            throw Failure("it has no colour table");
        const std::uint64_t pixels = std::uint64_t(frame.Width) * std::uint64_t(frame.Height);
        framePixels_ += pixels;
        if (framePixels_ > MaxFramePixels)
            throw Failure("its frames hold more pixels than a picture of 5000 x 5000");
        const LzwWalk walk = Walk_Lzw(file_, minimumCodeSize_, pixels);
        if (walk.endedEarly)
            throw Failure(EndsEarly);
        if (!walk.whole)
            Refuse(file_, false);
        clears_ += walk.clears;
        if (clears_ > MaxClears + framePixels_ / 64)
            throw Failure("its data restarts its code table more often than any picture needs");
        dataEnd_ = file_.Position();
        file_.Seek(dataAt_);  // giflib reads them from here
        if (transparentIndex_ >= 0)
            transparencySeen_ = true;
    }

    // The frame's pixels over the rows, in the order the file holds them;
    // interlaced frames hold every eighth row first, then the rows between,
    // in four passes. Over an earlier frame, its transparent pixels are not
    // drawn.
    void Draw_Frame(PixelRows& rows, bool overEarlier)
    {
        const GifImageDesc& frame = gif_->Image;
        if (frame.Width == 0 || frame.Height == 0) {
            // No pixel to read: giflib would leave the data blocks unread.
            file_.Seek(dataEnd_);
            return;
        }
        std::uint32_t colours[256];
        const int count = std::min(table_->ColorCount, 256);
        for (int i = 0; i < count; ++i)
            colours[i] = Xrgb_Of(table_->Colors[i]);
        if (Transparency_Decoded() && transparentIndex_ < count)
            colours[transparentIndex_] &= 0x00FFFFFFu;
        const int skipped = overEarlier ? transparentIndex_ : -1;

        std::vector<GifPixelType> line(std::size_t(std::max(frame.Width, 1)));
        const int visible = std::max(0, std::min(frame.Width, int(width_) - frame.Left));
        static const int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
        const int passes = frame.Interlace ? 4 : 1;
        for (int pass = 0; pass < passes; ++pass) {
            const int step = frame.Interlace ? steps[pass] : 1;
            for (int row = frame.Interlace ? starts[pass] : 0; row < frame.Height; row += step) {
                if (DGifGetLine(gif_, line.data(), frame.Width) != GIF_OK)
                    Fail(gif_->Error);
                for (int x = 0; x < frame.Width; ++x)
                    if (line[std::size_t(x)] >= count)
                        throw Failure(Damaged);
                const long long y = frame.Top + row;
                if (y >= height_ || visible == 0)
                    continue;  // outside the screen: not shown
                std::uint32_t* out = rows.Row(y) + frame.Left;
                for (int x = 0; x < visible; ++x) {
                    const GifPixelType index = line[std::size_t(x)];
                    if (index != skipped)
                        out[x] = colours[index];
                }
            }
        }
    }

    // What becomes of the frame just drawn before the next one: its place on
    // the screen, and what fills it there.
    void Remember_Disposal()
    {
        last_ = disposal_;
        lastRect_ = On_Screen();
        // Cleared to the background: to transparent where the frame has a
        // transparent index (its colour as stored, with alpha 0), else to the
        // background colour the screen names. Restoring what was before the
        // first frame clears it to transparent, or leaves it.
        lastClear_.reset();
        const bool clearsToTransparent =
            transparentIndex_ >= 0 && transparentIndex_ < table_->ColorCount;
        if (clearsToTransparent) {
            lastClear_ = Xrgb_Of(table_->Colors[transparentIndex_]);
            if (Transparency_Decoded())
                *lastClear_ &= 0x00FFFFFFu;
        } else if (gif_->SColorMap && gif_->SBackGroundColor < gif_->SColorMap->ColorCount) {
            lastClear_ = Xrgb_Of(gif_->SColorMap->Colors[gif_->SBackGroundColor]);
        }
        if (last_ == Disposal::Previous && frameNumber_ == 0)
            last_ = clearsToTransparent ? Disposal::Background : Disposal::Leave;
    }

    void Dispose_Last(PixelRows& rows)
    {
        const long long width = lastRect_.right - lastRect_.left;
        if (last_ == Disposal::Leave || width <= 0)
            return;
        if (last_ == Disposal::Background && !lastClear_)
            throw Failure("its frame " + std::to_string(frameNumber_ - 1) +
                          " is cleared to a background colour that it does not name");
        std::size_t kept = 0;  // the words of beneath_ restored so far
        for (long long y = lastRect_.top; y < lastRect_.bottom; ++y) {
            std::uint32_t* row = rows.Row(y) + lastRect_.left;
            if (last_ == Disposal::Background) {
                std::fill_n(row, width, *lastClear_);
            } else {
                std::copy_n(beneath_.data() + kept, width, row);
                kept += std::size_t(width);
            }
        }
    }

    // What the frame about to be drawn covers, for it to be restored after.
    void Keep_Beneath(PixelRows& rows)
    {
        const FrameRect place = On_Screen();
        beneath_.clear();
        for (long long y = place.top; y < place.bottom; ++y) {
            const std::uint32_t* row = rows.Row(y);
            beneath_.insert(beneath_.end(), row + place.left, row + place.right);
        }
    }

    // The frame in hand's place, clipped to the screen.
    FrameRect On_Screen() const
    {
        const GifImageDesc& frame = gif_->Image;
        return {std::min<long long>(frame.Left, width_), std::min<long long>(frame.Top, height_),
                std::min<long long>(frame.Left + frame.Width, width_),
                std::min<long long>(frame.Top + frame.Height, height_)};
    }

    // The byte before the data blocks, which giflib keeps to itself.
    void Read_Minimum_Code_Size()
    {
        std::uint8_t size = 0;
        file_.Seek(dataAt_ - 1);
        if (file_.Read(&size, 1) != 1)
            Fail(D_GIF_ERR_READ_FAILED);
        minimumCodeSize_ = size;
    }

    [[noreturn]] void Fail(int error)
    {
        Refuse(file_, error == D_GIF_ERR_NOT_ENOUGH_MEM, error == D_GIF_ERR_EOF_TOO_SOON);
    }

    PictureSource& file_;
    GifFileType* gif_ = nullptr;
    long long width_ = 0, height_ = 0;
    std::uint64_t dataAt_ = 0;   // the frame's first data block
    std::uint64_t dataEnd_ = 0;  // just past its blocks' terminator
    int minimumCodeSize_ = 0;
    // The frame in hand: its colour table, and from its graphic control its
    // transparent index (if any) and its disposal.
    const ColorMapObject* table_ = nullptr;
    int transparentIndex_ = -1;
    Disposal disposal_ = Disposal::Leave;
    int frameNumber_ = 0;            // from 0, as the frames' maps are numbered
    bool transparencySeen_ = false;  // some frame has a transparent index
    std::uint64_t framePixels_ = 0;  // the frames' pixels so far, drawn or clipped
    std::uint64_t clears_ = 0;       // the frames' clear codes so far
    // The frame drawn before the one in hand: its disposal, its place
    // clipped to the screen, the colour it is cleared to (if the file names
    // one) and, to be restored, what it covered.
    Disposal last_ = Disposal::Leave;
    FrameRect lastRect_;
    std::optional<std::uint32_t> lastClear_;
    std::vector<std::uint32_t> beneath_;
};

}  // namespace

std::unique_ptr<PictureDecoder> Make_Gif_Decoder(PictureSource& source)
{
    return std::make_unique<GifDecoder>(source);
}
