// PNG through libpng. Every error of the library refuses the picture, and so
// does every failed check: a chunk's CRC (ancillary chunks too) and the image
// data's Adler-32; its read function knows where the file ends. Pixels keep
// their stored colours: no gamma and no colour management. Transparency (an
// alpha channel, or a tRNS chunk's key colour or palette alphas) is decoded
// only where it is wanted; otherwise tRNS chunks are not even read. Palette
// indices are looked up here, so that one beyond the palette is caught.

#include "PictureDecoder.h"
#include "PngImageData.h"
#include "Refusal.h"

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include <png.h>

namespace {

// Chunks that could change a stored colour, or that only cost time: libpng
// skips them unread, as if it did not know them.
const png_byte IgnoredChunks[] = "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0"
                                 "pHYs\0sBIT\0sCAL\0sPLT\0sRGB\0tEXt\0tIME\0tRNS\0zTXt";
constexpr int IgnoredChunkCount = 18;

// What libpng may read after the last row, to find the end of the image
// data's zlib stream: its last codes and Adler-32, with the chunk boundaries
// between (a few dozen bytes), plus one read of a whole IDAT buffer. More
// means image data beyond what the picture needs, which libpng would inflate
// to the end, however long, before calling it surplus.
constexpr std::size_t MaxReadAfterLastRow = 16 * 1024;

struct PngState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    PictureSource* file = nullptr;
    bool outOfMemory = false;
    bool inLastRow = false;           // the call that reads the last row is under way
    std::size_t readAfterRows = 0;    // bytes read in it once every row was done
    bool rowsRead = false;            // that call returned: the image data has ended
    std::size_t dataAfterRows = 0;    // image data bytes read after it (a split Adler-32's)
    std::uint32_t lastDataChunk = 0;  // the length of the last IDAT chunk met
    bool badIndex = false;            // a palette index past the palette's end
    bool wantTransparency = false;
    // The name of a critical chunk libpng does not know, as libpng writes it
    // (odd bytes as [hex]); a fixed array, as it is set on libpng's way out.
    char unknownCritical[32] = {};
    bool animated = false;  // an acTL chunk: an animated PNG, whose frames are not read
};

constexpr png_uint_32 ImageDataChunk = 0x49444154;  // "IDAT"
constexpr std::size_t AdlerBytes = 4;

// An image data chunk's data or checksum, after the image data has ended.
bool Surplus_Image_Data(png_structp png)
{
    return png_get_io_chunk_type(png) == ImageDataChunk &&
           (png_get_io_state(png) & (PNG_IO_CHUNK_DATA | PNG_IO_CHUNK_CRC)) != 0;
}

// Within the call that reads the last row: whether every row is done, so that
// libpng is reading on only to the end of the image data.
bool Rows_Done(png_structp png, png_infop info)
{
    if (png_get_interlace_type(png, info) != PNG_INTERLACE_NONE)
        return png_get_current_pass_number(png) >= 7;
    return png_get_current_row_number(png) >= png_get_image_height(png, info);
}

void On_Error(png_structp png, png_const_charp message)
{
    // libpng names the chunk before its words: "PRVT: unhandled critical chunk".
    constexpr std::string_view Unknown = ": unhandled critical chunk";
    const std::string_view text = message ? message : "";
    if (text.size() > Unknown.size() && text.substr(text.size() - Unknown.size()) == Unknown) {
        char(&name)[32] = static_cast<PngState*>(png_get_error_ptr(png))->unknownCritical;
        const std::size_t length = std::min(text.size() - Unknown.size(), sizeof name - 1);
        std::memcpy(name, text.data(), length);
        name[length] = '\0';
    }
    png_longjmp(png, 1);
}

void On_Warning(png_structp, png_const_charp)
{
    // Warnings left after the header concern nothing that is shown; nothing is
    // ever printed.
}

// Chunks libpng does not know, before it passes them over (or refuses a
// critical one): an animated PNG's acTL is noted.
int On_Unknown_Chunk(png_structp png, png_unknown_chunkp chunk)
{
    if (std::memcmp(chunk->name, "acTL", 4) == 0)
        static_cast<PngState*>(png_get_user_chunk_ptr(png))->animated = true;
    return 0;  // not handled here: libpng's own handling follows
}

void Read_Bytes(png_structp png, png_bytep out, png_size_t count)
{
    auto& state = *static_cast<PngState*>(png_get_io_ptr(png));
    if (state.inLastRow && Rows_Done(png, state.info)) {
        state.readAfterRows += count;
        if (state.readAfterRows > MaxReadAfterLastRow)
            png_error(png, "surplus image data");
    }
    // After the rows, libpng reads on only the image data that it had not
    // reached: at most the rest of an Adler-32 split over short chunks,
    // which Check_Png_Image_Data then checks.
    if (state.rowsRead && Surplus_Image_Data(png) &&
        (png_get_io_state(png) & PNG_IO_CHUNK_DATA) != 0) {
        state.dataAfterRows += count;
        if (state.dataAfterRows > AdlerBytes)
            png_error(png, "surplus image data");
    }
    if (state.file->Read(out, count) != count)
        png_error(png, "read");
    if ((png_get_io_state(png) & PNG_IO_CHUNK_HDR) != 0 && count == 8 &&
        png_get_uint_32(out + 4) == ImageDataChunk)
        state.lastDataChunk = png_get_uint_32(out);
}

png_voidp Allocate(png_structp png, png_alloc_size_t size)
{
    void* block = std::malloc(size);
    if (!block)
        static_cast<PngState*>(png_get_mem_ptr(png))->outOfMemory = true;
    return block;
}

void Release(png_structp, png_voidp block)
{
    std::free(block);
}

bool Read_Info(PngState& state)
{
    if (setjmp(png_jmpbuf(state.png)))
        return false;
    // The size is checked by the caller, so libpng's own limits do not refuse
    // a large picture as damaged first.
    png_set_user_limits(state.png, 0x7FFFFFFF, 0x7FFFFFFF);
    png_set_keep_unknown_chunks(state.png, PNG_HANDLE_CHUNK_NEVER, IgnoredChunks,
                                IgnoredChunkCount);
    if (state.wantTransparency)
        png_set_keep_unknown_chunks(state.png, PNG_HANDLE_CHUNK_AS_DEFAULT,
                                    reinterpret_cast<png_const_bytep>("tRNS"), 1);
    // A failed checksum proves that the file changed since it was written,
    // whichever chunk it is in.
    png_set_crc_action(state.png, PNG_CRC_DEFAULT, PNG_CRC_ERROR_QUIT);
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    // A fuzzer cannot make checksums match: let its bytes reach the decoding.
    png_set_crc_action(state.png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
    png_set_option(state.png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    png_read_info(state.png, state.info);
    return true;
}

// Whether the picture marks pixels transparent: an alpha channel or a tRNS
// chunk (read only where transparency is wanted).
bool Has_Transparency(png_structp png, png_infop info)
{
    return (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) != 0 ||
           png_get_valid(png, info, PNG_INFO_tRNS) != 0;
}

// Asks libpng for 8-bit BGRX rows, or BGRA where transparency is wanted and
// the picture has it; a palette picture's rows come as one index byte per
// pixel, expanded by the caller.
void Set_Transforms(png_structp png, png_infop info, bool keepAlpha)
{
    const int colourType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        png_set_packing(png);
        return;
    }
    if (bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (bitDepth == 16)
        png_set_scale_16(png);
    if (!(colourType & PNG_COLOR_MASK_COLOR))
        png_set_gray_to_rgb(png);
    png_set_bgr(png);
    if (keepAlpha) {
        if (png_get_valid(png, info, PNG_INFO_tRNS))
            png_set_tRNS_to_alpha(png);
        return;
    }
    if (colourType & PNG_COLOR_MASK_ALPHA)
        png_set_strip_alpha(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
}

// Each row holds one index byte per pixel at its start; each becomes its
// palette colour, from the last pixel back so that no index is overwritten
// before it is read. False for an index past the palette's end.
bool Expand_Palette(png_bytep row, png_uint_32 width, const std::uint32_t* colours, int count)
{
    auto* words = reinterpret_cast<std::uint32_t*>(row);
    for (png_uint_32 x = width; x-- > 0;) {
        const png_byte index = row[x];
        if (index >= count)
            return false;
        words[x] = colours[index];
    }
    return true;
}

// The rows of an interlaced picture are filled over seven passes, each
// palette row expanded at the end; the others are read and expanded one by one.
// Like every function that calls setjmp here, it neither throws nor holds an
// object to destroy: a longjmp would skip the destructor, and WebAssembly's
// exceptions cannot share a function with emscripten's setjmp.
bool Read_Rows(PngState& state, PixelRows& rows, const std::uint32_t* colours, int colourCount)
{
    if (setjmp(png_jmpbuf(state.png)))
        return false;
    Set_Transforms(state.png, state.info,
                   state.wantTransparency && Has_Transparency(state.png, state.info));
    const int passes = png_set_interlace_handling(state.png);
    png_read_update_info(state.png, state.info);
    const png_uint_32 width = png_get_image_width(state.png, state.info);
    const png_uint_32 height = png_get_image_height(state.png, state.info);
    const bool palette = png_get_color_type(state.png, state.info) == PNG_COLOR_TYPE_PALETTE;
    // From here on, what libpng calls benign errors are errors: a failed
    // Adler-32 met after the last row, compressed data after the end of the
    // stream, more image data than the rows need, IDAT chunks after the
    // stream's end.
    png_set_benign_errors(state.png, 0);
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y) {
            const auto row = reinterpret_cast<png_bytep>(rows.Row(y));
            state.inLastRow = pass == passes - 1 && y == height - 1;
            png_read_row(state.png, row, nullptr);
            state.inLastRow = false;
            if (palette && pass == passes - 1 &&
                !Expand_Palette(row, width, colours, colourCount)) {
                state.badIndex = true;
                return false;
            }
        }
    // Every chunk up to IEND must be there, with its checksum, and no more
    // image data; what follows IEND is not read.
    state.rowsRead = true;
    png_read_end(state.png, nullptr);
    return true;
}

class PngDecoder : public PictureDecoder {
public:
    explicit PngDecoder(PictureSource& file)
    {
        state_.file = &file;
        state_.png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &state_, On_Error, On_Warning,
                                              &state_, Allocate, Release);
        if (!state_.png || !(state_.info = png_create_info_struct(state_.png))) {
            png_destroy_read_struct(&state_.png, nullptr, nullptr);
            throw std::bad_alloc();
        }
        png_set_read_fn(state_.png, &state_, Read_Bytes);
        png_set_read_user_chunk_fn(state_.png, &state_, On_Unknown_Chunk);
    }

    ~PngDecoder() override { png_destroy_read_struct(&state_.png, &state_.info, nullptr); }

    PictureSize Read_Size() override
    {
        state_.wantTransparency = wantTransparency_;
        if (!Read_Info(state_))
            Fail();
        return {png_get_image_width(state_.png, state_.info),
                png_get_image_height(state_.png, state_.info)};
    }

    bool Streams() const override
    {
        return png_get_interlace_type(state_.png, state_.info) == PNG_INTERLACE_NONE;
    }

    bool Transparency_Decoded() const override
    {
        return wantTransparency_ && Has_Transparency(state_.png, state_.info);
    }
    bool Frames_Not_Read() const override { return state_.animated; }
    // The header holds all that makes a pixel transparent.
    std::optional<bool> Alphas_Before_Decoding() const override { return Transparency_Decoded(); }

    void Decode(PixelRows& rows) override
    {
        std::uint32_t colours[256] = {};
        png_colorp palette = nullptr;
        int count = 0;
        if (png_get_PLTE(state_.png, state_.info, &palette, &count))
            for (int i = 0; i < count; ++i)
                colours[i] = 0xFF000000u | (std::uint32_t(palette[i].red) << 16) |
                             (std::uint32_t(palette[i].green) << 8) | palette[i].blue;
        // A palette's tRNS gives its first entries' alphas; the rest are opaque.
        png_bytep alphas = nullptr;
        int alphaCount = 0;
        if (Transparency_Decoded() &&
            png_get_tRNS(state_.png, state_.info, &alphas, &alphaCount, nullptr) && alphas)
            for (int i = 0; i < std::min(alphaCount, count); ++i)
                colours[i] = (colours[i] & 0x00FFFFFFu) | (std::uint32_t(alphas[i]) << 24);
        if (!Read_Rows(state_, rows, colours, count)) {
            if (state_.badIndex)
                throw Failure(Damaged);
            Fail();
        }
        // Where the Adler-32 may lie beyond what libpng read with the last
        // row, the image data is checked whole.
        if (state_.dataAfterRows > 0 || state_.lastDataChunk < AdlerBytes)
            Check_Png_Image_Data(*state_.file);
    }

private:
    [[noreturn]] void Fail()
    {
        // A critical chunk may change what every pixel means: not guessed at.
        if (!state_.file->Failed() && state_.unknownCritical[0] != '\0')
            throw Failure("it uses a PNG feature that this reader does not support (its " +
                          std::string(state_.unknownCritical) + " chunk)");
        Refuse(*state_.file, state_.outOfMemory);
    }

    PngState state_;
};

}  // namespace

std::unique_ptr<PictureDecoder> Make_Png_Decoder(PictureSource& source)
{
    return std::make_unique<PngDecoder>(source);
}
