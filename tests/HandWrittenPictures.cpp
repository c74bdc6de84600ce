#include "HandWrittenPictures.h"

#include "Refusal.h"

#include <zlib.h>

namespace {

// A 2-entry palette: black and white, as BMP stores it (B, G, R, 0).
const Bytes BlackWhite = {0, 0, 0, 0, 255, 255, 255, 0};

const char RleUnset[] = "its run-length codes leave pixels unset";

// An RLE8 BMP of 3 x 2 pixels with a 3-entry palette (red, green, blue).
Bytes Rle8(const Bytes& codes)
{
    return Bmp_File(Bmp_Info(3, 2, 8, 1, 3), {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0}, codes);
}

// A grey PNG of 2 x 1 (0x40, 0x80) from its image data chunks as given,
// with the chunks named placed before them and after them.
Bytes Grey_Png(const std::vector<Bytes>& idats, const std::vector<PngChunk>& before = {},
               const std::vector<PngChunk>& after = {})
{
    std::vector<PngChunk> chunks = {{"IHDR", Png_Header(2, 1, 8, 0)}};
    chunks.insert(chunks.end(), before.begin(), before.end());
    for (const Bytes& idat : idats)
        chunks.push_back({"IDAT", idat});
    chunks.insert(chunks.end(), after.begin(), after.end());
    chunks.push_back({"IEND", {}});
    return Png_Chunks(chunks);
}

const Bytes GreyRow = {0, 0x40, 0x80};

// The grey row's zlib stream with its Adler-32 off by one bit.
Bytes Wrong_Adler()
{
    Bytes zlib = Zlib_Stored(GreyRow);
    zlib.back() ^= 0x01;
    return zlib;
}

// The zlib stream split before its Adler-32, which goes in a chunk of its own.
std::vector<Bytes> Adler_Apart(const Bytes& zlib)
{
    return {Bytes(zlib.begin(), zlib.end() - 4), Bytes(zlib.end() - 4, zlib.end())};
}

// The zlib stream in chunks of size bytes each (the last may be shorter).
std::vector<Bytes> Split(const Bytes& zlib, std::size_t size)
{
    std::vector<Bytes> chunks;
    for (std::size_t at = 0; at < zlib.size(); at += size)
        chunks.emplace_back(zlib.begin() + long(at),
                            zlib.begin() + long(std::min(at + size, zlib.size())));
    return chunks;
}

// A 1 x 1 grey PNG whose image data goes on with 32 MB of compressed zeros
// (32 KB of file): libpng would inflate them all before calling them surplus.
Bytes Png_With_Compressed_Surplus()
{
    Bytes data(32u << 20, 0);
    data[1] = 0x40;
    uLongf size = compressBound(uLong(data.size()));
    Bytes zlib(size);
    compress2(zlib.data(), &size, data.data(), uLong(data.size()), 9);
    zlib.resize(size);
    return Png_Chunks({{"IHDR", Png_Header(1, 1, 8, 0)}, {"IDAT", zlib}, {"IEND", {}}});
}

// A grey baseline JPEG of 64 blocks side by side whose Huffman tables hold one
// code each ("0": a DC difference of 0, then end of block), with 17 one bits
// where the second block's DC code should be: no code of the table. 1 KB after
// its end marker keeps the library's buffer full, where libjpeg-turbo decodes
// on a fast path that takes a bad code as 0 without a warning.
Bytes Jpeg_With_Bad_Huffman_Code()
{
    auto segment = [](std::uint8_t marker, const Bytes& body) {
        const std::size_t length = body.size() + 2;
        return Cat({{0xFF, marker, std::uint8_t(length >> 8), std::uint8_t(length)}, body});
    };
    const int blocks = 64, width = 8 * blocks;
    Bytes quantisation(65, 1);
    quantisation[0] = 0;
    Bytes dc = {0x00, 1}, ac = {0x10, 1};
    for (Bytes* table : {&dc, &ac}) {
        table->resize(17);
        table->push_back(0x00);
    }
    std::string bits = "00" + std::string(17, '1') + "0";
    for (int block = 2; block < blocks; ++block)
        bits += "00";
    bits += std::string((8 - bits.size() % 8) % 8, '1');
    Bytes data;
    for (std::size_t at = 0; at < bits.size(); at += 8) {
        data.push_back(std::uint8_t(std::stoi(bits.substr(at, 8), nullptr, 2)));
        if (data.back() == 0xFF)
            data.push_back(0x00);
    }
    return Cat(
        {{0xFF, 0xD8},
         segment(0xDB, quantisation),
         segment(0xC0, {8, 0, 8, std::uint8_t(width >> 8), std::uint8_t(width), 1, 1, 0x11, 0}),
         segment(0xC4, dc),
         segment(0xC4, ac),
         segment(0xDA, {1, 1, 0x00, 0, 63, 0}),
         data,
         {0xFF, 0xD9},
         Bytes(1024, 0)});
}

// A 1 x 1 GIF (red) whose codes restart the table count times first.
Bytes Gif_With_Clear_Codes(int count)
{
    std::vector<LzwCode> codes(std::size_t(count), {4, 3});
    codes.insert(codes.end(), {{4, 3}, {0, 3}, {5, 3}});
    return Gif_File(1, 1, {255, 0, 0, 0, 0, 255}, 2, codes);
}

}  // namespace

std::vector<HandWrittenPicture> Hand_Written_Pictures()
{
    // A grey PNG (colour type 0) of 2 x 1 and an RGB 16-bit PNG (type 2) of 1 x 1,
    // each with two colour-key chunks naming its pixels' own colours.
    const Bytes grey =
        Png_File(2, 1, 8, 0, {0, 0x40, 0x80}, {{"tRNS", {0, 0x40}}, {"tRNS", {0, 0x80}}});
    const Bytes rgb16 =
        Png_File(1, 1, 16, 2, {0, 0x12, 0x34, 0x80, 0x00, 0xFF, 0xFF},
                 {{"tRNS", {0x12, 0x34, 0x80, 0x00, 0xFF, 0xFF}}, {"tRNS", {0, 0, 0, 0, 0, 0}}});
    const Bytes palette2 = {255, 0, 0, 0, 0, 255};  // red, blue
    // GIF, 2 colours, minimum code size 2 (clear 4, end 5, codes of 3 bits).
    const Bytes gifTable = {255, 0, 0, 0, 0, 255};
    // BMP 16-bit with 5-6-5 bit fields after a 40-byte header.
    Bytes fields565;
    for (std::uint32_t mask : {0xF800u, 0x07E0u, 0x001Fu})
        Put_Le32(fields565, mask);
    // BMP 32-bit with 10-bit fields: red 1023 (its top 8 bits 255), green 512 (128), blue 4 (1).
    Bytes fields10;
    for (std::uint32_t mask : {0x3FF00000u, 0x000FFC00u, 0x000003FFu})
        Put_Le32(fields10, mask);
    Bytes wide10;
    Put_Le32(wide10, (1023u << 20) | (512u << 10) | 4u);
    // OS/2's 64-byte header: the 40 bytes of Windows' own, then 24 of OS/2's.
    auto os2Info = [](int width, int height, int bits, std::uint32_t compression) {
        Bytes info = Bmp_Info(width, height, bits, compression);
        info[0] = 64;
        info.resize(64, 0);
        return info;
    };
    Bytes os2Core;  // OS/2's 12-byte header: 16-bit sides, 3-byte palette entries
    Put_Le32(os2Core, 12);
    for (std::uint32_t field : {3u, 1u, 1u, 1u})
        Put_Le16(os2Core, field);

    // A JPEG whose frame header gives its height as 0 (to come in a DNL
    // marker), and one whose width is 0.
    const auto sofPatched = [](std::size_t at, std::uint8_t high, std::uint8_t low) {
        Bytes jpeg = Jpeg_Encoded(8, 8, 90, Bytes(8 * 8 * 3, 128));
        for (std::size_t i = 0; i + 9 < jpeg.size(); ++i)
            if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
                jpeg[i + at] = high;  // after the marker, length and precision
                jpeg[i + at + 1] = low;
                break;
            }
        return jpeg;
    };
    const Bytes jpegHeightLater = sofPatched(5, 0, 0), jpegNoWidth = sofPatched(7, 0, 0);
    const std::string NotOneRun =
        "its bit fields are not each one run of bits inside the pixel, which is not supported";

    return {
        {"PngTwoColourKeysKeepStoredGreys", grey, "", 2, 1, {0x404040, 0x808080}},
        {"Png16BitRgbWithKeysKeepsStoredColour", rgb16, "", 1, 1, {0x1280FF}},
        {"PngPaletteIndexInsidePalette",
         Png_File(2, 1, 8, 3, {0, 1, 0}, {{"PLTE", palette2}}),
         "",
         2,
         1,
         {0x0000FF, 0xFF0000}},
        {"PngPaletteIndexBeyondPalette", Png_File(2, 1, 8, 3, {0, 1, 2}, {{"PLTE", palette2}}),
         Damaged},
        {"PngCutInsideImageData",
         [] {
             Bytes cut = Png_File(2, 1, 8, 0, {0, 1, 2});
             cut.resize(cut.size() - 20);
             return cut;
         }(),
         EndsEarly},
        {"PngAdlerApartFromTheRows",
         Grey_Png(Adler_Apart(Zlib_Stored(GreyRow))),
         "",
         2,
         1,
         {0x404040, 0x808080}},
        // The Adler-32 split over short chunks after the last row: read
        // whole, and checked.
        {"PngImageDataInChunksOfOneByte",
         Grey_Png(Split(Zlib_Stored(GreyRow), 1)),
         "",
         2,
         1,
         {0x404040, 0x808080}},
        {"PngImageDataInChunksOfTwoBytes",
         Grey_Png(Split(Zlib_Stored(GreyRow), 2)),
         "",
         2,
         1,
         {0x404040, 0x808080}},
        {"PngImageDataInChunksOfThreeBytes",
         Grey_Png(Split(Zlib_Stored(GreyRow), 3)),
         "",
         2,
         1,
         {0x404040, 0x808080}},
        {"PngWrongAdlerInChunksOfOneByte", Grey_Png(Split(Wrong_Adler(), 1)), Damaged},
        {"PngAdlerCutShortInChunksOfOneByte",
         [] {
             Bytes cut = Zlib_Stored(GreyRow);
             cut.pop_back();
             return Grey_Png(Split(cut, 1));
         }(),
         Damaged},
        {"PngWrongAdler", Grey_Png({Wrong_Adler()}), Damaged},
        {"PngWrongAdlerInALaterChunk", Grey_Png(Adler_Apart(Wrong_Adler())), Damaged},
        {"PngAncillaryChunkWithWrongCrc",
         Grey_Png({Zlib_Stored(GreyRow)}, {{"tEXt", {'a', 0, 'b'}, true}}), Damaged},
        {"PngAncillaryChunkAfterImageDataWithWrongCrc",
         Grey_Png({Zlib_Stored(GreyRow)}, {}, {{"tEXt", {'a', 0, 'b'}, true}}), Damaged},
        {"PngImageDataBeyondTheRows", Grey_Png({Zlib_Stored({0, 0x40, 0x80, 0, 1, 2})}), Damaged},
        {"PngImageDataGoesOnWithCompressedZeros", Png_With_Compressed_Surplus(), Damaged},
        {"PngImageDataChunkAfterTheStreamEnds",
         Grey_Png({Zlib_Stored(GreyRow)}, {}, {{"IDAT", {1, 2, 3}}}), Damaged},
        // Chunks that libpng would only warn of and that touch no pixel.
        {"PngTwoGammaChunksAndAnInvalidSignificantBits",
         Grey_Png({Zlib_Stored(GreyRow)},
                  {{"gAMA", {0, 1, 0x86, 0xA0}}, {"gAMA", {0, 0, 0xB1, 0x8F}}, {"sBIT", {9}}}),
         "",
         2,
         1,
         {0x404040, 0x808080}},
        {"PngBytesAfterTheEnd",
         Cat({Grey_Png({Zlib_Stored(GreyRow)}), {'x', 'y', 'z'}}),
         "",
         2,
         1,
         {0x404040, 0x808080}},
        {"JpegBadHuffmanCodeWithAFullBuffer", Jpeg_With_Bad_Huffman_Code(), Damaged},
        {"JpegHeightInADnlMarker", jpegHeightLater,
         "its height is given by a DNL marker, which is not supported"},
        {"JpegOfNoWidthIsDamaged", jpegNoWidth, Damaged},
        // A critical chunk (upper-case first letter) no reader knows may change
        // what every pixel means.
        {"PngUnknownCriticalChunk", Png_File(1, 1, 8, 0, {0, 7}, {{"PRVT", {1, 2}}}),
         "it uses a PNG feature that this reader does not support (its PRVT chunk)"},
        {"PngUnknownAncillaryChunkIsPassedOver",
         Png_File(1, 1, 8, 0, {0, 7}, {{"pRVT", {1, 2}}}),
         "",
         1,
         1,
         {0x070707}},
        // Adobe's CMYK, each channel times K / 255, rounded as the field's
        // readers round it: 200 x 130 / 255 = 101.96 gives 102, 100 x 130 /
        // 255 = 50.98 gives 51, 50 x 130 / 255 = 25.49 gives 25.
        {"JpegAdobeCmykRounded", Jpeg_Cmyk_File({200, 100, 50, 130}, false), "", 8, 8,
         std::vector<std::uint32_t>(64, 0x663319)},
        {"JpegYcckRounded", Jpeg_Cmyk_File({200, 100, 50, 130}, true), "", 8, 8,
         std::vector<std::uint32_t>(64, 0x663319)},
        {"GifCodeSize2",
         Gif_File(3, 1, gifTable, 2, {{4, 3}, {0, 3}, {1, 3}, {0, 3}, {5, 3}}),
         "",
         3,
         1,
         {0xFF0000, 0x0000FF, 0xFF0000}},
        // Minimum code size 1: clear 2, end 3, codes of 2 bits, widening to 3 bits
        // when the next free code reaches 4.
        {"GifCodeSize1",
         Gif_File(3, 1, gifTable, 1, {{2, 2}, {1, 2}, {0, 3}, {1, 3}, {3, 3}}),
         "",
         3,
         1,
         {0x0000FF, 0xFF0000, 0x0000FF}},
        {"GifIndexBeyondColourTable", Gif_File(2, 1, gifTable, 2, {{4, 3}, {0, 3}, {3, 3}, {5, 3}}),
         Damaged},
        {"GifWithoutColourTable", Gif_File(2, 1, {}, 2, {{4, 3}, {0, 3}, {0, 3}, {5, 3}}),
         "it has no colour table"},
        {"GifCodesEndBeforeThePixels", Gif_File(3, 1, gifTable, 2, {{4, 3}, {0, 3}, {5, 3}}),
         EndsEarly},
        // giflib stops at the last pixel and skips what follows, and takes a
        // code that no entry holds as another: each of these shows wrong pixels.
        {"GifCodesGoOnPastTheLastPixel",
         Gif_File(2, 1, gifTable, 2, {{4, 3}, {0, 3}, {1, 3}, {0, 3}, {5, 3}}), Damaged},
        {"GifCodePastTheLastPixelInsideALongerString",
         Gif_File(3, 1, gifTable, 2, {{4, 3}, {0, 3}, {1, 3}, {6, 3}, {5, 3}}), Damaged},
        {"GifWithoutEndCode", Gif_File(2, 1, gifTable, 2, {{4, 3}, {0, 3}, {1, 3}}), Damaged},
        {"GifCodeThatNoEntryHolds", Gif_File(3, 1, gifTable, 2, {{4, 3}, {0, 3}, {7, 3}, {5, 3}}),
         Damaged},
        {"GifFirstCodeAfterClearNotAPixel", Gif_File(2, 1, gifTable, 2, {{4, 3}, {6, 3}, {5, 4}}),
         Damaged},
        {"GifBytesAfterTheEndCode",
         Gif_File(2, 1, gifTable, 2, {{4, 3}, {0, 3}, {1, 3}, {5, 3}, {0, 8}}), Damaged},
        {"GifClearCodeBeforeTheEndCode",
         Gif_File(2, 1, gifTable, 2, {{4, 3}, {0, 3}, {1, 3}, {4, 3}, {5, 3}}),
         "",
         2,
         1,
         {0xFF0000, 0x0000FF}},
        {"GifStringCodeEndsAtTheLastPixel",
         Gif_File(4, 1, gifTable, 2, {{4, 3}, {0, 3}, {1, 3}, {6, 3}, {5, 3}}),
         "",
         4,
         1,
         {0xFF0000, 0x0000FF, 0xFF0000, 0x0000FF}},
        // giflib empties its table of 4,096 entries at each clear code.
        {"GifSomeClearCodesFirst", Gif_With_Clear_Codes(100), "", 1, 1, {0xFF0000}},
        {"GifFarMoreClearCodesThanPixels", Gif_With_Clear_Codes(70000),
         "its data restarts its code table more often than any picture needs"},
        {"GifFrameFarLargerThanItsScreen",
         With_Frame_Size(Gif_File(1, 1, gifTable, 2, {{4, 3}, {5, 3}}), 65535, 65535),
         "its first frame reaches beyond 5000 x 5000 pixels"},
        {"Bmp8BitIndexBeyondShortPalette",
         Bmp_File(Bmp_Info(2, 1, 8, 0, 2), BlackWhite, {1, 5, 0, 0}), Damaged},
        {"Bmp1BitBottomUp",
         Bmp_File(Bmp_Info(2, 2, 1), BlackWhite, {0x80, 0, 0, 0, 0x40, 0, 0, 0}),
         "",
         2,
         2,
         {0x000000, 0xFFFFFF, 0xFFFFFF, 0x000000}},
        {"Bmp24BitTopDown",
         Bmp_File(Bmp_Info(1, -2, 24), {}, {1, 2, 3, 0, 4, 5, 6, 0}),
         "",
         1,
         2,
         {0x030201, 0x060504}},
        // 5- and 6-bit fields as their RGB565 cells, low bits zero; other
        // fields narrower than 8 bits scaled to 0-255, white to white.
        {"Bmp16Bit565Fields",
         Bmp_File(Bmp_Info(2, 1, 16, 3), fields565, {0xFF, 0xFF, 0x10, 0x84}),
         "",
         2,
         1,
         {0xF8FCF8, 0x808080}},
        {"Bmp16BitArgb4444InAVersion5Header",
         Bmp_With_Fields(6, 1, 16, {0x0F00, 0x00F0, 0x000F, 0xF000},
                         {0xFF, 0xFF, 0x00, 0xFF, 0xF0, 0xF0, 0x0F, 0xF0, 0x88, 0xF8, 0x77, 0xF7},
                         true),
         "",
         6,
         1,
         {0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0x888888, 0x777777}},
        {"Bmp16BitX4r4g4b4After40Bytes",
         Bmp_With_Fields(2, 1, 16, {0x0F00, 0x00F0, 0x000F, 0}, {0xFF, 0x0F, 0x84, 0x0F}, false),
         "",
         2,
         1,
         {0xFFFFFF, 0xFF8844}},
        {"Bmp16BitRedFieldOutsideThePixel",
         Bmp_With_Fields(1, 1, 16, {0x000F0000, 0x07E0, 0x001F, 0}, {0x00, 0xF8, 0, 0}, false),
         NotOneRun},
        {"Bmp16BitRedFieldHalfOutsideThePixel",
         Bmp_With_Fields(1, 1, 16, {0x0001F800, 0x07E0, 0x001F, 0}, {0x00, 0xF8, 0, 0}, false),
         NotOneRun},
        {"Bmp32BitGreenFieldWithAHole",
         Bmp_With_Fields(1, 1, 32, {0xFF0000, 0x0100FF00, 0xFF, 0}, {1, 2, 3, 0}, false),
         NotOneRun},
        {"Bmp16BitGreenFieldWithAHole",
         Bmp_With_Fields(1, 1, 16, {0xF800, 0x06E0, 0x001F, 0}, {0xE0, 0x07, 0, 0}, false),
         NotOneRun},
        {"Bmp16BitAlphaFieldOutsideThePixel",
         Bmp_With_Fields(1, 1, 16, {0x0F00, 0x00F0, 0x000F, 0x000F0000}, {0xFF, 0xFF, 0, 0}, true),
         NotOneRun},
        {"Bmp32BitTenBitFieldsKeepTheirTopBits",
         Bmp_File(Bmp_Info(1, 1, 32, 3), fields10, wide10),
         "",
         1,
         1,
         {0xFF8001}},
        {"Bmp32BitFieldsOfNoBits", Bmp_File(Bmp_Info(1, 1, 32, 3), Bytes(12, 0), {1, 2, 3, 0}),
         "its bit fields give red, green or blue no bits"},
        {"Bmp16BitGreenFieldOfNoBits",
         Bmp_File(Bmp_Info(1, 1, 16, 3),
                  Cat({Bytes{0, 0xF8, 0, 0}, Bytes(4, 0), Bytes{0x1F, 0, 0, 0}}),
                  {0xFF, 0xFF, 0, 0}),
         "its bit fields give red, green or blue no bits"},
        {"BmpOs2HeaderOf64BytesPlain",
         Bmp_File(os2Info(2, 1, 24, 0), {}, {1, 2, 3, 4, 5, 6, 0, 0}),
         "",
         2,
         1,
         {0x030201, 0x060504}},
        {"BmpOs2HeaderOf64BytesWithCode3IsHuffman",
         Bmp_File(os2Info(1, 1, 32, 3), Bytes(12, 0xFF), {1, 2, 3, 0}),
         "it is a BMP compressed with OS/2's Huffman coding, which is not supported"},
        {"BmpOs2CoreHeader",
         Bmp_File(os2Core, {0, 0, 0, 255, 255, 255}, {0x60, 0, 0, 0}),
         "",
         3,
         1,
         {0x000000, 0xFFFFFF, 0xFFFFFF}},
        {"BmpPixelOffsetZeroMeansAfterThePalette",
         Bmp_File(Bmp_Info(1, 2, 8, 0, 2), BlackWhite, {1, 0, 0, 0, 0, 0, 0, 0}, 0),
         "",
         1,
         2,
         {0x000000, 0xFFFFFF}},
        {"BmpPixelOffsetZeroAndLastRowMissing",
         Bmp_File(Bmp_Info(1, 2, 8, 0, 2), BlackWhite, {1, 0, 0, 0}, 0), EndsEarly},
        {"BmpPixelOffsetInsideTheHeaders",
         Bmp_File(Bmp_Info(1, 2, 8, 0, 2), BlackWhite, {1, 0, 0, 0, 0, 0, 0, 0}, 20), Damaged},
        // A palette of 2 entries where the header implies 256, and the pixels
        // right after it, where the offset says.
        {"BmpPaletteCutShortByThePixelOffset",
         Bmp_File(Bmp_Info(2, 1, 8), BlackWhite, {1, 0, 0, 0}, 14 + 40 + 8),
         "",
         2,
         1,
         {0xFFFFFF, 0x000000}},
        {"BmpHoldingAJpeg", Bmp_File(Bmp_Info(1, 1, 0, 4), {}, {0xFF, 0xD8, 0xFF, 0xD9}),
         "it is a BMP holding a JPEG, which is not supported"},
        {"BmpRunLengthsOfTwentyFourBits", Bmp_File(Bmp_Info(1, 1, 24, 1), {}, {1, 0, 0, 1}),
         "it is a BMP of 24 bits a pixel with compression 1, which is not supported"},
        {"BmpRowsMissing", Bmp_File(Bmp_Info(1, 3, 24), {}, {1, 2, 3, 0}), EndsEarly},
        // Rows bottom-up. Every pixel must be set by the codes: a delta, an
        // end of line before the row's end or an end of bitmap before the last
        // pixel would leave pixels that the file never gives.
        {"BmpRle8DeltaSkippingPixels", Rle8({2, 0, 1, 1, 0, 0, 0, 2, 1, 0, 2, 2, 0, 1}), RleUnset},
        {"BmpRle8DeltaOutOfThePictureThenEveryRow", Rle8({0, 2, 0, 5, 3, 0, 0, 0, 3, 1, 0, 1}),
         RleUnset},
        {"BmpRle8EndOfLineBeforeTheFirstRow", Rle8({0, 0, 3, 0, 0, 0, 3, 1, 0, 1}), RleUnset},
        {"BmpRle8EndOfLineBeforeTheRowEnd", Rle8({2, 0, 0, 0, 3, 1, 0, 1}), RleUnset},
        {"BmpRle8EndCodeBeforeTheLastPixel", Rle8({3, 0, 0, 0, 2, 1, 0, 1}), RleUnset},
        {"BmpRle8DeltaOfNoMove",
         Rle8({3, 0, 0, 2, 0, 0, 0, 0, 3, 1, 0, 1}),
         "",
         3,
         2,
         {0x00FF00, 0x00FF00, 0x00FF00, 0xFF0000, 0xFF0000, 0xFF0000}},
        {"BmpRle8RunsPastTheRowEndStopThere",
         Rle8({5, 1, 0, 0, 4, 2, 0, 1}),
         "",
         3,
         2,
         {0x0000FF, 0x0000FF, 0x0000FF, 0x00FF00, 0x00FF00, 0x00FF00}},
        {"BmpRle8IndicesPastTheRowEnd", Rle8({0, 4, 1, 1, 1, 1, 0, 0, 3, 2, 0, 1}), Damaged},
        {"BmpRle8EndCodeAfterTheFirstRow", Rle8({3, 1, 0, 1}), RleUnset},
        {"BmpRle8WithoutEndCode", Rle8({3, 1, 0, 0, 3, 1}), EndsEarly},
        {"BmpRle8IndexBeyondPalette", Rle8({3, 7, 0, 0, 3, 1, 0, 1}), Damaged},
        {"BmpRle4Runs",
         Bmp_File(Bmp_Info(3, 1, 4, 2, 2), BlackWhite, {3, 0x10, 0, 1}),
         "",
         3,
         1,
         {0xFFFFFF, 0x000000, 0xFFFFFF}},
        {"NotAPicture", {'G', 'I', 'F', '0'}, "it is not a BMP, JPEG, PNG or GIF picture"},
        // A file that is all the start of a signature is that picture, cut.
        {"JpegCutToItsFirstTwoBytes", {0xFF, 0xD8}, EndsEarly},
        {"BmpCutToItsFirstTwoBytes", {'B', 'M'}, EndsEarly},
        {"PngCutInsideItsSignature", {0x89, 'P', 'N'}, EndsEarly},
        {"GifCutInsideItsSignature", {'G', 'I', 'F', '8'}, EndsEarly},
        {"OneByteIsNoPicture", {0xFF}, "it is not a BMP, JPEG, PNG or GIF picture"},
        {"EmptyFile", {}, "it is not a BMP, JPEG, PNG or GIF picture"},
    };
}
