#pragma once
// Picture files written byte by byte for the decoder tests, so that each can
// hold exactly the fault it shows; and JPEGs of every coding process from
// libjpeg-turbo's own encoder.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

Bytes Cat(std::initializer_list<Bytes> parts);
void Put_Le16(Bytes& out, std::uint32_t value);
void Put_Le32(Bytes& out, std::uint32_t value);

// A BMP: file header (pixelsAt 0 means 14 + info + palette), an info header
// of the given bytes, palette entries (B, G, R, 0 each) and the pixel data.
Bytes Bmp_File(const Bytes& info, const Bytes& palette, const Bytes& pixels,
               std::int64_t pixelsAt = -1);
// A BMP of 16- or 32-bit pixels read through bit fields (red, green, blue,
// alpha; alpha 0 for none): in a version 5 header (124 bytes), or after a
// 40-byte one. Rows as given (each padded to 4 bytes by the caller).
Bytes Bmp_With_Fields(int width, int height, int bits, const std::array<std::uint32_t, 4>& masks,
                      const Bytes& pixels, bool version5);
// A 40-byte BMP info header.
Bytes Bmp_Info(int width, int height, int bits, std::uint32_t compression = 0,
               std::uint32_t colours = 0);

// A GIF89a of width x height with the given global colour table (RGB
// triples; none when empty), one frame of the whole screen with the given
// minimum code size and LZW codes (packed here from the code values and
// their widths), and the trailer.
struct LzwCode {
    unsigned value;
    int bits;
};
Bytes Gif_File(int width, int height, const Bytes& colourTable, int minimumCodeSize,
               const std::vector<LzwCode>& codes);
// A GIF89a of width x height with the given global colour table whose frames
// are each one index over a rectangle, with its disposal (0 to 3) in a graphic
// control; damaged, a frame's codes end before its last pixel.
struct GifFrame {
    int left, top, width, height;
    std::uint8_t index;
    int disposal = 1;
    bool damaged = false;
};
Bytes Gif_Animation(int width, int height, const Bytes& colourTable,
                    const std::vector<GifFrame>& frames);
// A GIF of three pixels (indices 0, 1, 0 of a red and blue table) whose
// graphic control extension marks index 1 transparent, or none.
Bytes Gif_With_Control(std::optional<std::uint8_t> transparentIndex);
// A GIF of width x height whose pixels are indices into a table of up to four
// colours (RGB triples), each pixel its own code, with a graphic control
// marking transparent an index where given.
Bytes Gif_Of_Indices(int width, int height, const Bytes& colourTable, const Bytes& indices,
                     std::optional<std::uint8_t> transparentIndex = std::nullopt);
// A 32-bit BMP of one row, a pixel for each alpha given as its fourth byte,
// plain or with bit fields (A8R8G8B8) after a 40-byte header.
Bytes Bmp32_With_Alpha(const std::vector<std::uint8_t>& alphas, bool fields);
// A Gif_File with a table of two colours whose frame claims another size.
Bytes With_Frame_Size(Bytes gif, std::uint16_t width, std::uint16_t height);

// A PNG chunk: its type and data, and its CRC, right unless badCrc.
struct PngChunk {
    const char* type;
    Bytes data;
    bool badCrc = false;
};
// The PNG signature and the chunks as given.
Bytes Png_Chunks(const std::vector<PngChunk>& chunks);
// The data of an IHDR chunk.
Bytes Png_Header(int width, int height, int bitDepth, int colourType);
// A grey (0) or RGB (2) PNG of rows of samples at any bit depth, Adam7
// interlaced where adam7, with a tRNS chunk (as stored) where not empty.
Bytes Png_Of_Samples(int width, int height, int colourType, int bitDepth, bool adam7,
                     const std::vector<std::vector<std::uint16_t>>& samples, const Bytes& tRNS);
// A PNG of only its header and an empty data chunk: its size reads, its
// pixels do not.
Bytes Png_Header_Only(std::uint32_t width, std::uint32_t height);
// A zlib stream of stored blocks: no compression, so the bytes are plain to see.
Bytes Zlib_Stored(const Bytes& data);
// A PNG from its IHDR fields and raw scanlines (filter byte first in each),
// stored uncompressed in one IDAT; extra chunks go before IDAT.
Bytes Png_File(int width, int height, int bitDepth, int colourType, const Bytes& scanlines,
               const std::vector<PngChunk>& before = {});

// What the decoders make of a file held in memory: the picture (its colours
// only, the top byte of each word cleared), or the reason it was refused.
struct DecodedBytes {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    std::string refusal;  // empty: decoded
};
DecodedBytes Decode_Bytes(const Bytes& file);

// Pictures written by the field's own libraries from their samples, row by
// row from the top, so that no test depends on a toolkit's encoders.
// A PNG written by libpng: colourType 0 (grey), 2 (RGB), 3 (palette, with
// palette as RGB triples and alphas, a tRNS chunk when not empty) or 6
// (RGBA); bitDepth 8 or 16 (16-bit samples big-endian, as PNG stores them).
Bytes Png_Encoded(int width, int height, int colourType, int bitDepth, const Bytes& samples,
                  const Bytes& palette = {}, const Bytes& alphas = {});
// A baseline JPEG of RGB samples, written by libjpeg at quality (1 to 100).
Bytes Jpeg_Encoded(int width, int height, int quality, const Bytes& rgb);
// libjpeg's own decode of a JPEG to RGB samples, row by row; empty where
// libjpeg refuses it.
Bytes Jpeg_Decoded(const Bytes& jpeg);
// RGB samples of noise, width x height: each pixel its own colour, from seed.
Bytes Noise_Rgb(int width, int height, std::uint32_t seed);
// A 24-bit BMP (bottom-up, rows padded to four bytes) of RGB samples.
Bytes Bmp_Encoded(int width, int height, const Bytes& rgb);

enum class JpegProcess { Baseline, Restarts, ScanPerComponent, Progressive, Arithmetic };
// A colour JPEG of noise, width x height, in the given coding process.
Bytes Jpeg_File(JpegProcess process, int width, int height);
// An 8 x 8 JPEG of one colour, stored as Adobe's CMYK (the values as given),
// or converted by the library to YCCK; at quality 100 it decodes to them.
Bytes Jpeg_Cmyk_File(const std::uint8_t (&cmyk)[4], bool ycck);
// A progressive grey JPEG of width x height whose AC scan (all of its
// coefficients at full precision, which the library lets come again) is
// repeated: repeats more copies of it before the end marker.
Bytes Jpeg_With_Repeated_Scan(int width, int height, int repeats);
