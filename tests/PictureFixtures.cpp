/*
 * Builds the picture files the tests feed to the decoders and runs a decoder on them. The BMP, GIF
 * and PNG builders write byte by byte, so a caller can state sizes, codes or checksums that an
 * encoder would not, and they do not check that these agree. They stack: Bmp_Info feeds Bmp_File,
 * Gif_File's bytes are spliced by the other GIF builders, and Png_Chunks frames what Png_Header
 * and Zlib_Stored produce. The JPEG builders go through libjpeg in Compressed_Jpeg, and
 * Png_Encoded goes through libpng. Noise comes from fixed seeds, so the same arguments give the
 * same samples on every run.
 */
#include "PictureFixtures.h"

#include "Refusal.h"
#include "PictureReader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include <jpeglib.h>
#include <png.h>

// A Failure becomes the refusal text, while any other exception passes through to the test. A
// picture that comes back without pixels keeps its width and height, with an empty pixel list and
// no refusal.
DecodedBytes Decode_Bytes(const Bytes& file)
{
    DecodedBytes result;
    PictureSource source(file.data(), file.size());
    try {
        const Picture picture = Decode_Picture(source);
        result.width = picture.Width;
        result.height = picture.Height;
        if (picture.Pixels)
            result.pixels.assign(picture.Pixels.get(),
                                 picture.Pixels.get() +
                                     std::size_t(picture.Width) * picture.Height);
        // The top byte is cleared, so expected pixels are written as 0x00RRGGBB and alpha is not
        // compared here.
        for (std::uint32_t& pixel : result.pixels)
            pixel &= 0x00FFFFFF;
    } catch (const Failure& failure) {
        result.refusal = failure.what();
    }
    return result;
}

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Only the low 16 bits are kept: 5001 (0x1389) is written as 0x89, 0x13.
void Put_Le16(Bytes& out, std::uint32_t value)
{
    out.push_back(std::uint8_t(value));
    out.push_back(std::uint8_t(value >> 8));
}

// The low half goes first. A negative number cast by the caller comes out in two's complement,
// which is how a BMP height below zero is stored.
void Put_Le32(Bytes& out, std::uint32_t value)
{
    Put_Le16(out, value & 0xFFFF);
    Put_Le16(out, value >> 16);
}

namespace {

void Put_Be32(Bytes& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(std::uint8_t(value >> shift));
}

// The bitwise CRC-32 that PNG chunks use. The term 0u - (crc & 1) is all ones when the low bit is
// set and zero otherwise, so the polynomial is applied only for a set bit.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// The type must have at least four characters, of which the first four are written. The length
// counts the data alone, while the checksum covers type and data but not the length.
void Append_Chunk(Bytes& png, const char* type, const Bytes& data)
{
    Put_Be32(png, std::uint32_t(data.size()));
    // Kept as an index, not a pointer, because the inserts that follow may move the buffer.
    const std::size_t typeAt = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    Put_Be32(png, Crc32(png.data() + typeAt, png.size() - typeAt));
}

}  // namespace

// The 40-byte info header. A positive height means that the rows are stored bottom-up. The fields
// for image size and the two resolutions are left at zero.
Bytes Bmp_Info(int width, int height, int bits, std::uint32_t compression, std::uint32_t colours)
{
    Bytes info;
    Put_Le32(info, 40);
    Put_Le32(info, std::uint32_t(width));
    Put_Le32(info, std::uint32_t(height));
    Put_Le16(info, 1);
    Put_Le16(info, std::uint32_t(bits));
    Put_Le32(info, compression);
    for (int i = 0; i < 3; ++i)
        Put_Le32(info, 0);
    Put_Le32(info, colours);
    Put_Le32(info, 0);
    return info;
}

// One row of red, blue, red with a graphic control extension before the frame. Without an index
// the transparency flag is 0, so the index byte of 0 that is still written has no meaning.
Bytes Gif_With_Control(std::optional<std::uint8_t> transparentIndex)
{
    Bytes gif = Gif_File(3, 1, {255, 0, 0, 0, 0, 255}, 2, {{4, 3}, {0, 3}, {1, 3}, {0, 3}, {5, 3}});
    const Bytes control = {
        0x21, 0xF9, 4, std::uint8_t(transparentIndex ? 1 : 0), 0, 0, transparentIndex.value_or(0),
        0};
    const std::size_t frameAt = 13 + 6;  // after the header and its two-colour table
    gif.insert(gif.begin() + std::ptrdiff_t(frameAt), control.begin(), control.end());
    return gif;
}

// A single row whose pixel x has blue 10 * x, green 20, red 30 and the given alpha: the third
// pixel is stored as 20, 20, 30, alphas[2]. Four bytes a pixel need no row padding. With fields,
// the four masks travel in Bmp_File's palette argument, directly after the info header.
Bytes Bmp32_With_Alpha(const std::vector<std::uint8_t>& alphas, bool fields)
{
    Bytes pixels;
    for (std::size_t x = 0; x < alphas.size(); ++x)
        pixels.insert(pixels.end(), {std::uint8_t(10 * x), 20, 30, alphas[x]});
    Bytes masks;
    if (fields)
        for (const std::uint32_t mask : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u})
            Put_Le32(masks, mask);
    return Bmp_File(Bmp_Info(int(alphas.size()), 1, 32, fields ? 6 : 0), masks, pixels);
}

// Puts the colour masks either behind a 40-byte header or, for version 5, inside a 124-byte one.
// The caller supplies pixel rows that are already padded to four bytes.
Bytes Bmp_With_Fields(int width, int height, int bits, const std::array<std::uint32_t, 4>& masks,
                      const Bytes& pixels, bool version5)
{
    Bytes fields;
    // An alpha mask of zero is left out behind the short header, and the compression value then
    // says 3 instead of 6. The version 5 header has a fixed place for the fourth mask, so it is
    // written there even when zero.
    for (int i = 0; i < (version5 || masks[3] != 0 ? 4 : 3); ++i)
        Put_Le32(fields, masks[std::size_t(i)]);
    if (!version5)
        return Bmp_File(Bmp_Info(width, height, bits, masks[3] != 0 ? 6 : 3), fields, pixels);
    Bytes info = Bmp_Info(width, height, bits, 3);
    // The header states its own size in its first four bytes. Changing 40 to 124 touches only the
    // lowest one, and the resize below fills the remaining fields with zeros.
    info[0] = 124;
    info.insert(info.end(), fields.begin(), fields.end());
    info.resize(124, 0);
    return Bmp_File(info, {}, pixels);
}

// A negative pixelsAt writes the offset where the pixels really start, such as 14 + 40 = 54
// without a palette. Any other value is written as given while the pixels stay where they are, so
// the header can point elsewhere.
Bytes Bmp_File(const Bytes& info, const Bytes& palette, const Bytes& pixels, std::int64_t pixelsAt)
{
    const std::size_t offset = 14 + info.size() + palette.size();
    Bytes file = {'B', 'M'};
    Put_Le32(file, std::uint32_t(offset + pixels.size()));
    Put_Le32(file, 0);
    Put_Le32(file, std::uint32_t(pixelsAt < 0 ? std::int64_t(offset) : pixelsAt));
    return Cat({file, info, palette, pixels});
}

// Writes one frame that covers the whole screen. The codes are packed exactly as given: the caller
// chooses the clear and end codes and the width of each code to suit minimumCodeSize.
Bytes Gif_File(int width, int height, const Bytes& colourTable, int minimumCodeSize,
               const std::vector<LzwCode>& codes)
{
    Bytes file = {'G', 'I', 'F', '8', '9', 'a'};
    Put_Le16(file, std::uint32_t(width));
    Put_Le16(file, std::uint32_t(height));
    int tableBits = 0;
    // A GIF table holds 2 << tableBits colours of three bytes. Nine bytes do not fit in 6, so
    // tableBits becomes 1, the table takes 12 bytes and the resize below adds three zeros. Up to
    // 768 bytes keep tableBits within its three bits.
    while ((3u << (tableBits + 1)) < colourTable.size())
        ++tableBits;
    file.push_back(colourTable.empty() ? 0 : std::uint8_t(0x80 | tableBits));
    file.push_back(0);
    file.push_back(0);
    file.insert(file.end(), colourTable.begin(), colourTable.end());
    file.resize(file.size() +
                (colourTable.empty() ? 0 : (3u << (tableBits + 1)) - colourTable.size()));
    file.push_back(0x2C);
    Put_Le16(file, 0);
    Put_Le16(file, 0);
    Put_Le16(file, std::uint32_t(width));
    Put_Le16(file, std::uint32_t(height));
    file.push_back(0);
    file.push_back(std::uint8_t(minimumCodeSize));
    Bytes packed;
    std::uint32_t bits = 0;
    int count = 0;
    for (const LzwCode& code : codes) {
        // Codes fill each byte from its low bit up. The three-bit codes 4, 0, 1, 0, 5 give 0x44
        // and then 0x50, the second byte being flushed after the loop with its unused top bit at
        // zero.
        bits |= code.value << count;
        count += code.bits;
        for (; count >= 8; count -= 8, bits >>= 8)
            packed.push_back(std::uint8_t(bits));
    }
    if (count > 0)
        packed.push_back(std::uint8_t(bits));
    // A data block states its length in one byte, hence at most 255 bytes each. With no codes
    // there are no blocks, only the terminator.
    for (std::size_t at = 0; at < packed.size(); at += 255) {
        const std::size_t length = std::min<std::size_t>(255, packed.size() - at);
        file.push_back(std::uint8_t(length));
        file.insert(file.end(), packed.begin() + std::ptrdiff_t(at),
                    packed.begin() + std::ptrdiff_t(at + length));
    }
    file.push_back(0);
    // The trailer is the last byte, and callers that add or take out frames count on that.
    file.push_back(';');
    return file;
}

// Indices must be below 4, since 4 is the clear code and 5 the end code. Indices 1, 2, 3 become
// the codes 4, 1, 2, 4, 3, 5.
Bytes Gif_Of_Indices(int width, int height, const Bytes& colourTable, const Bytes& indices,
                     std::optional<std::uint8_t> transparentIndex)
{
    // Three-bit codes: a clear code before every two pixels keeps the table
    // from growing past 3 bits, so each pixel is its own code.
    std::vector<LzwCode> codes;
    for (std::size_t i = 0; i < indices.size(); ++i) {
        if (i % 2 == 0)
            codes.push_back({4, 3});
        codes.push_back({indices[i], 3});
    }
    codes.push_back({5, 3});
    Bytes table = colourTable;
    // The table is padded or cut to exactly 12 bytes, which also fixes the place of the frame at
    // 13 + 12 = 25, where the control extension goes.
    table.resize(12, 0);  // four entries
    Bytes gif = Gif_File(width, height, table, 2, codes);
    if (transparentIndex) {
        const Bytes control = {0x21, 0xF9, 4, 1, 0, 0, *transparentIndex, 0};
        const std::size_t frameAt = 13 + table.size();
        gif.insert(gif.begin() + std::ptrdiff_t(frameAt), control.begin(), control.end());
    }
    return gif;
}

// samples[y] holds the row's values with the channels side by side, and each value must fit in
// bitDepth bits, because a larger one would spill into its neighbour when packed. The rows of all
// passes form one zlib stream.
Bytes Png_Of_Samples(int width, int height, int colourType, int bitDepth, bool adam7,
                     const std::vector<std::vector<std::uint16_t>>& samples, const Bytes& tRNS)
{
    const int channels = colourType == 2 ? 3 : 1;
    // Adam7: for each pass, the first column and row and the steps between them.
    static const int passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                     {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    static const int whole[1][4] = {{0, 0, 1, 1}};
    Bytes raw;
    // For a 3 x 1 picture with Adam7, pass 0 takes x = 0, pass 3 takes x = 2 and pass 5 takes x =
    // 1. The other passes find no column or no row and write nothing, not even a filter byte.
    for (int pass = 0; pass < (adam7 ? 7 : 1); ++pass) {
        const int* p = adam7 ? passes[pass] : whole[0];
        for (int y = p[1]; y < height; y += p[3]) {
            std::vector<std::uint16_t> row;
            for (int x = p[0]; x < width; x += p[2])
                for (int c = 0; c < channels; ++c)
                    row.push_back(samples[std::size_t(y)][std::size_t(x * channels + c)]);
            if (row.empty())
                break;         // an empty pass has no rows at all
            raw.push_back(0);  // filter: none
            // Samples below 8 bits are packed from the top bit; a row ends on a byte.
            std::uint32_t bits = 0;
            int count = 0;
            for (const std::uint16_t sample : row) {
                if (bitDepth == 16) {
                    // PNG stores 16-bit samples high byte first.
                    raw.insert(raw.end(), {std::uint8_t(sample >> 8), std::uint8_t(sample)});
                    continue;
                }
                bits = (bits << bitDepth) | sample;
                count += bitDepth;
                // Depths of 1, 2, 4 and 8 divide 8, so the count meets 8 exactly.
                if (count == 8) {
                    raw.push_back(std::uint8_t(bits));
                    bits = 0;
                    count = 0;
                }
            }
            // A last partial byte is moved up to the top bits: the 1-bit samples 1, 0, 1 give 101
            // in binary, shifted by 5 to 0xA0.
            if (count > 0)
                raw.push_back(std::uint8_t(bits << (8 - count)));
        }
    }
    Bytes header = Png_Header(width, height, bitDepth, colourType);
    // The header's last byte is the interlace method, which Png_Header leaves at 0.
    header.back() = adam7 ? 1 : 0;
    std::vector<PngChunk> chunks = {{"IHDR", header}};
    // The transparency chunk has to come before the image data.
    if (!tRNS.empty())
        chunks.push_back({"tRNS", tRNS});
    chunks.push_back({"IDAT", Zlib_Stored(raw)});
    chunks.push_back({"IEND", {}});
    return Png_Chunks(chunks);
}

Bytes Png_Header_Only(std::uint32_t width, std::uint32_t height)
{
    // An empty data chunk: decoders read the header up to it, then find no pixels.
    return Png_Chunks(
        {{"IHDR", Png_Header(int(width), int(height), 8, 2)}, {"IDAT", {}}, {"IEND", {}}});
}

// Each frame gets its own control extension with its disposal, and all its pixels have the one
// colour index. Frames share the screen's colour table.
Bytes Gif_Animation(int width, int height, const Bytes& colourTable,
                    const std::vector<GifFrame>& frames)
{
    // The screen and its table from a one-frame GIF, whose frame and trailer
    // are then replaced.
    const Bytes screen = Gif_File(width, height, colourTable, 8, {{256, 9}, {257, 9}});
    std::size_t tableBytes = 0;
    // The size is read back from the flags byte, because Gif_File may have padded the table: nine
    // bytes of colours occupy 12.
    if (!colourTable.empty())
        tableBytes = std::size_t(3) << ((screen[10] & 7) + 1);
    Bytes gif(screen.begin(), screen.begin() + std::ptrdiff_t(13 + tableBytes));
    for (const GifFrame& frame : frames) {
        gif.insert(gif.end(), {0x21, 0xF9, 4, std::uint8_t(frame.disposal << 2), 0, 0, 0, 0});
        gif.push_back(0x2C);
        Put_Le16(gif, std::uint32_t(frame.left));
        Put_Le16(gif, std::uint32_t(frame.top));
        Put_Le16(gif, std::uint32_t(frame.width));
        Put_Le16(gif, std::uint32_t(frame.height));
        gif.push_back(0);
        // Nine-bit codes: a clear code every 250 pixels keeps them that wide.
        std::vector<LzwCode> codes = {{256, 9}};
        // A damaged frame has one pixel too few before its end code. A 0 x 0 frame consists of
        // just the clear code and the end code.
        const int pixels = frame.width * frame.height - (frame.damaged ? 1 : 0);
        for (int i = 0; i < pixels; ++i) {
            // After a clear code the first new table entry is 258, and 250 codes add 249 entries,
            // up to 506. Codes grow to ten bits only when the table reaches 512.
            if (i > 0 && i % 250 == 0)
                codes.push_back({256, 9});
            codes.push_back({frame.index, 9});
        }
        codes.push_back({257, 9});
        const Bytes one = Gif_File(1, 1, {}, 8, codes);
        // Its minimum code size, data blocks and terminator: after the
        // signature (6), the screen (7) and the descriptor (10).
        gif.insert(gif.end(), one.begin() + 23, one.end() - 1);
    }
    gif.push_back(';');
    return gif;
}

// Overwrites the frame's stated size and leaves the screen size and the data alone. The offset
// holds only for a GIF with a two-colour table and no extension before its frame.
Bytes With_Frame_Size(Bytes gif, std::uint16_t width, std::uint16_t height)
{
    // The signature (6), the screen (7), the table (6), 0x2C, left and top.
    const std::size_t sizeAt = 6 + 7 + 6 + 1 + 4;
    gif[sizeAt] = std::uint8_t(width);
    gif[sizeAt + 1] = std::uint8_t(width >> 8);
    gif[sizeAt + 2] = std::uint8_t(height);
    gif[sizeAt + 3] = std::uint8_t(height >> 8);
    return gif;
}

Bytes Png_Chunks(const std::vector<PngChunk>& chunks)
{
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    for (const PngChunk& chunk : chunks) {
        Append_Chunk(png, chunk.type, chunk.data);
        // The checksum is the last thing Append_Chunk writes, so flipping a bit of the final byte
        // spoils it and leaves the data intact.
        if (chunk.badCrc)
            png.back() ^= 0x01;
    }
    return png;
}

Bytes Png_Header(int width, int height, int bitDepth, int colourType)
{
    Bytes header;
    Put_Be32(header, std::uint32_t(width));
    Put_Be32(header, std::uint32_t(height));
    header.insert(header.end(), {std::uint8_t(bitDepth), std::uint8_t(colourType), 0, 0, 0});
    return header;
}

// Wraps the data in deflate's stored blocks, without compression, so the contents stay predictable
// byte for byte.
Bytes Zlib_Stored(const Bytes& data)
{
    Bytes zlib = {0x78, 0x01};
    // The Adler-32 checksum: a sums the bytes starting from 1, b sums the values of a. For the
    // bytes 0, 7, a ends at 8 and b at 9, written as 0x00090008.
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t byte : data) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    // A stored block's length has 16 bits, so 70000 bytes become blocks of 65535 and 4465. The
    // test for at == 0 lets empty data through once, as the stream needs a final block even then.
    for (std::size_t at = 0; at < data.size() || at == 0; at += 65535) {
        const std::size_t length = std::min<std::size_t>(65535, data.size() - at);
        zlib.push_back(at + length >= data.size() ? 1 : 0);
        Put_Le16(zlib, std::uint32_t(length));
        // The length is followed by its complement, which an inflater checks.
        Put_Le16(zlib, std::uint32_t(~length & 0xFFFF));
        zlib.insert(zlib.end(), data.begin() + std::ptrdiff_t(at),
                    data.begin() + std::ptrdiff_t(at + length));
        if (data.empty())
            break;
    }
    Put_Be32(zlib, (b << 16) | a);
    return zlib;
}

// The scanlines must already contain their filter bytes. The chunks in before go between the
// header and the image data.
Bytes Png_File(int width, int height, int bitDepth, int colourType, const Bytes& scanlines,
               const std::vector<PngChunk>& before)
{
    std::vector<PngChunk> chunks = {{"IHDR", Png_Header(width, height, bitDepth, colourType)}};
    chunks.insert(chunks.end(), before.begin(), before.end());
    chunks.push_back({"IDAT", Zlib_Stored(scanlines)});
    chunks.push_back({"IEND", {}});
    return Png_Chunks(chunks);
}

namespace {

// A JPEG written by libjpeg into memory: configure sets the parameters once
// the defaults for the colour space are set; fill writes each row's samples.
Bytes Compressed_Jpeg(int width, int height, int components, J_COLOR_SPACE space,
                      const std::function<void(jpeg_compress_struct&)>& configure,
                      const std::function<void(int y, JSAMPLE* row)>& fill)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = components;
    info.in_color_space = space;
    // The defaults depend on the input colour space and overwrite the other parameters, so this
    // comes after the colour space and before configure.
    jpeg_set_defaults(&info);
    configure(info);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(std::size_t(width) * std::size_t(components));
    // Rows are asked for once each, from the top down. Jpeg_File relies on this order for its
    // running noise state.
    while (info.next_scanline < info.image_height) {
        fill(int(info.next_scanline), row.data());
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    // libjpeg allocated the buffer and leaves it to the caller, so the bytes are copied before it
    // is freed.
    Bytes file(out, out + size);
    jpeg_destroy_compress(&info);
    std::free(out);
    return file;
}

}  // namespace

Bytes Jpeg_Decoded(const Bytes& jpeg)
{
    // libjpeg's default error handling ends the program: the tests hand it
    // only the JPEGs they wrote.
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&info, TRUE);
    // The output colour space can be changed only between reading the header, which sets a
    // default, and starting to decompress.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    const std::size_t rowBytes = std::size_t(info.output_width) * 3;
    Bytes rgb(rowBytes * info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[1] = {rgb.data() + rowBytes * info.output_scanline};
        jpeg_read_scanlines(&info, rows, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return rgb;
}

// One 8 x 8 block of a single colour at quality 100, which keeps the loss small. With ycck,
// libjpeg converts the samples before storing them.
Bytes Jpeg_Cmyk_File(const std::uint8_t (&cmyk)[4], bool ycck)
{
    return Compressed_Jpeg(
        8, 8, 4, JCS_CMYK,
        [&](jpeg_compress_struct& info) {
            if (ycck)
                jpeg_set_colorspace(&info, JCS_YCCK);
            jpeg_set_quality(&info, 100, TRUE);
        },
        [&](int, JSAMPLE* row) {
            for (int x = 0; x < 8; ++x)
                std::memcpy(row + 4 * x, cmyk, 4);
        });
}

// Writes a progressive grey JPEG and appends copies of its last scan, the one with coefficients 1
// to 63. Zero repeats leave the file as libjpeg wrote it.
Bytes Jpeg_With_Repeated_Scan(int width, int height, int repeats)
{
    static const jpeg_scan_info scans[2] = {{1, {0}, 0, 0, 0, 0}, {1, {0}, 1, 63, 0, 0}};
    Bytes file = Compressed_Jpeg(
        width, height, 1, JCS_GRAYSCALE,
        [](jpeg_compress_struct& info) {
            info.scan_info = scans;
            info.num_scans = 2;
        },
        [&](int y, JSAMPLE* row) {
            // The value depends on x + y alone, so the picture is the same when mirrored along its
            // diagonal, and pixel (1, 0) can be compared with pixel (0, 1).
            for (int x = 0; x < width; ++x)
                row[x] = JSAMPLE((x + y) & 0xFF);
        });
    // The last scan: from the last start-of-scan marker to the end marker.
    std::size_t lastScan = 0;
    // Inside coded data a 0xFF byte is followed by a stuffed zero or a restart marker, so the last
    // match is a real start of scan.
    for (std::size_t i = 0; i + 1 < file.size(); ++i)
        if (file[i] == 0xFF && file[i + 1] == 0xDA)
            lastScan = i;
    const Bytes scan(file.begin() + long(lastScan), file.end() - 2);
    for (int i = 0; i < repeats; ++i)
        file.insert(file.end() - 2, scan.begin(), scan.end());
    return file;
}

Bytes Jpeg_File(JpegProcess process, int width, int height)
{
    // One scan of each component on its own, all coefficients at once.
    static const jpeg_scan_info perComponent[3] = {
        {1, {0}, 0, 63, 0, 0}, {1, {1}, 0, 63, 0, 0}, {1, {2}, 0, 63, 0, 0}};
    // Captured by reference and carried on from row to row, so each call to Jpeg_File starts the
    // same sequence afresh.
    std::uint32_t state = 12345;
    return Compressed_Jpeg(
        width, height, 3, JCS_RGB,
        [&](jpeg_compress_struct& info) {
            jpeg_set_quality(&info, 90, TRUE);
            switch (process) {
            case JpegProcess::Baseline:
                break;
            case JpegProcess::Restarts:
                // A restart marker after every MCU, the smallest interval there is.
                info.restart_interval = 1;
                break;
            case JpegProcess::ScanPerComponent:
                info.scan_info = perComponent;
                info.num_scans = 3;
                break;
            case JpegProcess::Progressive:
                jpeg_simple_progression(&info);
                break;
            case JpegProcess::Arithmetic:
                info.arith_code = TRUE;
                break;
            }
        },
        [&](int y, JSAMPLE* row) {
            // Noise over a gradient: every block has detail in every coefficient.
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c) {
                    state = state * 1664525u + 1013904223u;
                    // The top five bits of the state add 0 to 31 to the gradient: at x = 1, y = 0,
                    // c = 1 the sample lies between 67 and 98. Sums above 255 wrap round.
                    row[x * 3 + c] = JSAMPLE((x * 7 + y * 5 + c * 60 + int(state >> 27)) & 0xFF);
                }
        });
}

namespace {

// libpng's write callback. The pointer it gets back is the Bytes object that Write_Png registered.
void Append_Png_Bytes(png_structp writer, png_bytep data, png_size_t size)
{
    auto* out = static_cast<Bytes*>(png_get_io_ptr(writer));
    out->insert(out->end(), data, data + size);
}

// The libpng calls, apart from anything that may throw: under WebAssembly,
// setjmp and C++ exceptions cannot share a function. False where libpng
// failed.
bool Write_Png(png_structp png, png_infop info, Bytes* file, int width, int height, int bitDepth,
               int colourType, const png_color* entries, int entryCount, const png_byte* alphas,
               int alphaCount, const png_byte* samples, std::size_t rowBytes)
{
    // An error in any libpng call below jumps back here. The caller still owns both structures and
    // destroys them in either case.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, file, Append_Png_Bytes, nullptr);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), bitDepth, colourType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Palette and alphas must be set before png_write_info, which writes them out ahead of the
    // image data.
    if (entryCount > 0)
        png_set_PLTE(png, info, entries, entryCount);
    if (alphaCount > 0)
        png_set_tRNS(png, info, alphas, alphaCount, nullptr);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, samples + std::size_t(y) * rowBytes);
    png_write_end(png, info);
    return true;
}

}  // namespace

// Takes 8-bit samples or 16-bit ones with the high byte first: bitDepth / 8 gives the bytes a
// sample takes, which would be zero for smaller depths.
Bytes Png_Encoded(int width, int height, int colourType, int bitDepth, const Bytes& samples,
                  const Bytes& palette, const Bytes& alphas)
{
    std::vector<png_color> entries;
    for (std::size_t i = 0; i + 2 < palette.size(); i += 3)
        entries.push_back({palette[i], palette[i + 1], palette[i + 2]});
    const int channels = colourType == 2 ? 3 : colourType == 6 ? 4 : colourType == 4 ? 2 : 1;
    const std::size_t rowBytes =
        std::size_t(width) * std::size_t(channels) * std::size_t(bitDepth / 8);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    Bytes file;
    const bool written =
        Write_Png(png, info, &file, width, height, bitDepth, colourType, entries.data(),
                  int(entries.size()), alphas.data(), int(alphas.size()), samples.data(), rowBytes);
    png_destroy_write_struct(&png, &info);
    if (!written)
        return {};  // the test that asked finds no picture
    return file;
}

Bytes Jpeg_Encoded(int width, int height, int quality, const Bytes& rgb)
{
    return Compressed_Jpeg(
        width, height, 3, JCS_RGB,
        [&](jpeg_compress_struct& info) { jpeg_set_quality(&info, quality, TRUE); },
        [&](int y, JSAMPLE* row) {
            std::memcpy(row, rgb.data() + std::size_t(y) * std::size_t(width) * 3,
                        std::size_t(width) * 3);
        });
}

// Each pixel takes the top three bytes of one step. The lowest byte is dropped because the low
// bits of such a sequence repeat after a short period.
Bytes Noise_Rgb(int width, int height, std::uint32_t seed)
{
    Bytes rgb;
    rgb.reserve(std::size_t(width) * std::size_t(height) * 3);
    std::uint32_t state = seed;
    for (int i = 0; i < width * height; ++i) {
        state = state * 1664525u + 1013904223u;
        rgb.insert(rgb.end(), {std::uint8_t(state >> 24), std::uint8_t(state >> 16),
                               std::uint8_t(state >> 8)});
    }
    return rgb;
}

Bytes Bmp_Encoded(int width, int height, const Bytes& rgb)
{
    // Rows are padded to a multiple of four bytes: five pixels take 15 bytes and are stored in 16.
    // The buffer starts at zero, so the padding is zero too.
    const std::size_t stride = (std::size_t(width) * 3 + 3) / 4 * 4;
    Bytes pixels(stride * std::size_t(height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Bottom-up, blue first.
            const std::uint8_t* from =
                rgb.data() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3;
            std::uint8_t* to =
                pixels.data() + std::size_t(height - 1 - y) * stride + std::size_t(x) * 3;
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
        }
    return Bmp_File(Bmp_Info(width, height, 24), {}, pixels);
}
