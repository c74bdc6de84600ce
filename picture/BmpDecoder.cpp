// BMP, read by our own code: Windows headers of 40 to 124 bytes and the OS/2
// core header; 1, 4 and 8 bits with a palette, 16 and 32 bits with or without
// bit fields, 24 bits; RLE8 and RLE4; rows bottom-up or top-down. Where
// transparency is wanted, a 16- or 32-bit picture's alpha (its alpha bit
// field, or a plain 32-bit pixel's fourth byte) is real only if some pixel's
// alpha is not 0: writers that have none leave those bits zero. Every row
// must be in the file, every index in the palette, and every pixel of a
// run-length picture set by its codes.
// Where writers are known to differ from the format, the file is read as
// they meant it: a pixel-data offset of 0 means "after the palette", a
// palette cut short by the pixel-data offset has the entries before it, and a
// run of one index that goes past the row's end stops there. Any other
// offset inside the headers, and a stretch of indices as they stand that goes
// past the row's end, are damage.

#include "Refusal.h"
#include "PictureDecoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::uint64_t FileHeaderBytes = 14;
constexpr std::uint32_t CoreHeaderBytes = 12;  // OS/2 1.x: 16-bit sides, 3-byte palette entries

constexpr char RleLeavesPixelsUnset[] = "its run-length codes leave pixels unset";
constexpr char EmptyBitField[] = "its bit fields give red, green or blue no bits";
constexpr char BitFieldNotOneRun[] =
    "its bit fields are not each one run of bits inside the pixel, which is not supported";

enum Compression : std::uint32_t {
    Plain = 0,
    Rle8 = 1,
    Rle4 = 2,
    BitFields = 3,
    AlphaBitFields = 6,
};

std::uint32_t Le16(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8);
}
std::uint32_t Le32(const std::uint8_t* p)
{
    return Le16(p) | (Le16(p + 2) << 16);
}

// One colour channel of a 16- or 32-bit pixel, selected by its bit mask (one
// run of bits, see One_Run_Inside). A field of 5 or 6 bits is widened with
// its low bits zero: exactly its RGB565 cell, as the display shows it, so
// that Fit and Dither find it exact. Any other field narrower than 8 bits is
// scaled to 0-255 with rounding, as browsers and netpbm read it (4 bits: 15
// is 255, 8 is 136), so that its white is white. An 8-bit field is as it is;
// a wider one keeps its top 8 bits.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    int drop = 0;                            // low bits of a field wider than 8
    std::array<std::uint8_t, 256> levels{};  // the field's value, at most 8 bits: 0-255

    explicit Channel(std::uint32_t fieldMask = 0) : mask(fieldMask)
    {
        while (mask && !((mask >> shift) & 1))
            ++shift;
        std::uint32_t top = mask >> shift;
        for (; top >= 256; top >>= 1)
            ++drop;
        const bool cellWide = top == 31 || top == 63;
        for (std::uint32_t value = 0; top != 0 && value <= top; ++value)
            levels[value] =
                std::uint8_t(cellWide ? value * (256 / (top + 1)) : (value * 255 + top / 2) / top);
    }
    std::uint32_t operator()(std::uint32_t pixel) const
    {
        return levels[((pixel & mask) >> shift) >> drop];
    }
};

// Whether a bit field is one run of bits lying wholly inside a pixel of bits
// (an empty one, for alpha, is none). Any other mask would lose or halve a
// channel's bits, or read bits that no pixel has.
bool One_Run_Inside(std::uint32_t mask, std::uint32_t bits)
{
    if (bits < 32 && (mask >> bits) != 0)
        return false;
    while (mask && !(mask & 1))
        mask >>= 1;
    return (mask & (mask + 1)) == 0;
}

struct BmpHeader {
    long long width = 0, height = 0;
    bool topDown = false;
    std::uint32_t bits = 0, compression = Plain;
    std::uint32_t paletteEntries = 0, paletteEntryBytes = 4;
    std::uint64_t paletteAt = 0, pixelsAt = 0;
    std::uint32_t masks[3] = {};
    std::uint32_t alphaMask = 0;
    bool masksInFile = false;  // bit fields after a 40-byte header
    std::uint32_t masksBytes = 0;
};

// What a BMP that is not read is, in a user's words.
std::string Unsupported(const BmpHeader& h, std::uint32_t planes, std::uint32_t infoBytes)
{
    const std::uint32_t c = h.compression;
    std::string kind;
    if (planes != 1)
        kind = "of " + std::to_string(planes) + " planes";
    else if (infoBytes == 64 && c == 3)
        kind = "compressed with OS/2's Huffman coding";
    else if (infoBytes == 64 && c == 4)
        kind = "compressed with OS/2's 24-bit run lengths";
    else if (c == 4)
        kind = "holding a JPEG";
    else if (c == 5)
        kind = "holding a PNG";
    else
        kind =
            "of " + std::to_string(h.bits) + " bits a pixel with compression " + std::to_string(c);
    return "it is a BMP " + kind + ", which is not supported";
}

class BmpDecoder : public PictureDecoder {
public:
    explicit BmpDecoder(PictureSource& file) : file_(file) {}

    PictureSize Read_Size() override
    {
        Read_Header();
        return {header_.width, header_.height};
    }

    // Plain rows come one by one, bottom-up or top-down; run-length codes
    // may move anywhere.
    bool Streams() const override
    {
        return header_.compression != Rle8 && header_.compression != Rle4;
    }
    bool Streams_From_The_Top() const override { return Streams() && header_.topDown; }

    bool Transparency_Decoded() const override { return keepAlpha_ && anyAlpha_ != 0; }

    void Decode(PixelRows& rows) override
    {
        rows_ = &rows;
        Read_Palette_Or_Masks();
        file_.Seek(header_.pixelsAt == 0 ? file_.Position() : header_.pixelsAt);
        switch (header_.compression) {
        case Rle8:
        case Rle4:
            Decode_Rle();
            break;
        default:
            Decode_Rows();
        }
    }

private:
    void Read_Exactly(void* out, std::size_t count)
    {
        if (file_.Read(out, count) != count)
            Fail();
    }

    [[noreturn]] void Fail() { Refuse(file_, false); }

    void Read_Header()
    {
        std::uint8_t head[FileHeaderBytes + 124] = {};
        Read_Exactly(head, FileHeaderBytes + 4);
        const std::uint32_t infoBytes = Le32(head + FileHeaderBytes);
        const bool core = infoBytes == CoreHeaderBytes;
        if (!core && infoBytes != 40 && infoBytes != 52 && infoBytes != 56 && infoBytes != 64 &&
            infoBytes != 108 && infoBytes != 124)
            throw Failure("its BMP header is of a kind that is not supported");
        Read_Exactly(head + FileHeaderBytes + 4, infoBytes - 4);
        const std::uint8_t* info = head + FileHeaderBytes;
        BmpHeader& h = header_;
        h.pixelsAt = Le32(head + 10);
        h.paletteAt = FileHeaderBytes + infoBytes;
        std::uint32_t planes;
        if (core) {
            h.width = Le16(info + 4);
            h.height = Le16(info + 6);
            planes = Le16(info + 8);
            h.bits = Le16(info + 10);
            h.paletteEntryBytes = 3;
        } else {
            h.width = std::int32_t(Le32(info + 4));
            h.height = std::int32_t(Le32(info + 8));
            planes = Le16(info + 12);
            h.bits = Le16(info + 14);
            h.compression = Le32(info + 16);
            h.paletteEntries = Le32(info + 32);
            // Version 2 to 5 headers hold the bit fields; OS/2's 64 bytes do not.
            if (infoBytes != 40 && infoBytes != 64)
                for (int i = 0; i < 3; ++i)
                    h.masks[i] = Le32(info + 40 + 4 * i);
            if (infoBytes >= 56 && infoBytes != 64)
                h.alphaMask = Le32(info + 52);
        }
        if (h.height < 0) {
            h.height = -h.height;
            h.topDown = true;
        }
        const std::uint32_t b = h.bits, c = h.compression;
        // OS/2's 64-byte header has no bit fields: its codes 3 and 4 are
        // Huffman coding and 24-bit run lengths.
        const bool os2 = infoBytes == 64;
        const bool known =
            (c == Plain && (b == 1 || b == 4 || b == 8 || b == 16 || b == 24 || b == 32)) ||
            (c == Rle8 && b == 8) || (c == Rle4 && b == 4) ||
            (!os2 && (c == BitFields || c == AlphaBitFields) && (b == 16 || b == 32));
        if (planes != 1 || !known)
            throw Failure(Unsupported(h, planes, infoBytes));
        if (h.width <= 0 || h.height <= 0)
            throw Failure(Damaged);
        if (h.bits <= 8) {
            if (h.paletteEntries == 0)
                h.paletteEntries = 1u << h.bits;
            if (h.paletteEntries > 256)
                throw Failure(Damaged);
        } else {
            h.paletteEntries = 0;
        }
        if ((c == BitFields || c == AlphaBitFields) && infoBytes == 40) {
            h.masksInFile = true;
            h.masksBytes = c == AlphaBitFields ? 16 : 12;
        }
        if (c == Plain)
            h.alphaMask = b == 32 ? 0xFF000000u : 0;
        // The pixels start after the headers and bit fields, or at 0 (meaning
        // after the palette); one that starts inside the palette cuts it short.
        if (h.pixelsAt != 0) {
            const std::uint64_t paletteStart = h.paletteAt + h.masksBytes;
            if (h.pixelsAt < paletteStart)
                throw Failure(Damaged);
            h.paletteEntries = std::uint32_t(std::min<std::uint64_t>(
                h.paletteEntries, (h.pixelsAt - paletteStart) / h.paletteEntryBytes));
        }
    }

    void Read_Palette_Or_Masks()
    {
        const BmpHeader& h = header_;
        file_.Seek(h.paletteAt);
        if (h.masksInFile) {
            std::uint8_t masks[16];
            Read_Exactly(masks, h.masksBytes);
            for (int i = 0; i < 3; ++i)
                header_.masks[i] = Le32(masks + 4 * i);
            if (h.masksBytes == 16)
                header_.alphaMask = Le32(masks + 12);
        }
        if (h.bits > 8) {
            const bool fields = h.compression == BitFields || h.compression == AlphaBitFields;
            const std::uint32_t plain16[3] = {0x7C00, 0x03E0, 0x001F};
            const std::uint32_t plain32[3] = {0xFF0000, 0x00FF00, 0x0000FF};
            const std::uint32_t* masks = fields ? h.masks : h.bits == 16 ? plain16 : plain32;
            for (int i = 0; i < 3; ++i) {
                if (masks[i] == 0)
                    throw Failure(EmptyBitField);  // every pixel would be black
                if (!One_Run_Inside(masks[i], h.bits))
                    throw Failure(BitFieldNotOneRun);
                channels_[i] = Channel(masks[i]);
            }
            if (!One_Run_Inside(h.alphaMask, h.bits))
                throw Failure(BitFieldNotOneRun);
            keepAlpha_ = wantTransparency_ && h.alphaMask != 0;
            alpha_ = Channel(h.alphaMask);
            return;
        }
        std::vector<std::uint8_t> entries(std::size_t(h.paletteEntries) * h.paletteEntryBytes);
        Read_Exactly(entries.data(), entries.size());
        for (std::uint32_t i = 0; i < h.paletteEntries; ++i) {
            const std::uint8_t* bgr = entries.data() + std::size_t(i) * h.paletteEntryBytes;
            palette_[i] = (std::uint32_t(bgr[2]) << 16) | (std::uint32_t(bgr[1]) << 8) | bgr[0];
        }
    }

    std::uint32_t* Row(long long storedRow) const
    {
        return rows_->Row(header_.topDown ? storedRow : header_.height - 1 - storedRow);
    }

    std::uint32_t Colour(std::uint32_t index) const
    {
        if (index >= header_.paletteEntries)
            throw Failure(Damaged);
        return palette_[index];
    }

    void Decode_Rows()
    {
        const BmpHeader& h = header_;
        const std::size_t rowBytes = std::size_t((h.width * h.bits + 31) / 32 * 4);
        const std::size_t width = std::size_t(h.width);
        std::vector<std::uint8_t> line(rowBytes);
        for (long long stored = 0; stored < h.height; ++stored) {
            Read_Exactly(line.data(), rowBytes);
            std::uint32_t* out = Row(stored);
            const std::uint8_t* in = line.data();
            switch (h.bits) {
            case 1:
            case 4:
            case 8: {
                const unsigned perByte = 8 / h.bits, valueMask = (1u << h.bits) - 1;
                for (std::size_t x = 0; x < width; ++x) {
                    const unsigned shift = 8 - h.bits * (unsigned(x % perByte) + 1);
                    out[x] = Colour((in[x / perByte] >> shift) & valueMask);
                }
                break;
            }
            case 32:
                if (h.compression == Plain) {
                    std::memcpy(out, in, width * 4);  // BGRX is already an XRGB word
                    if (keepAlpha_)
                        for (std::size_t x = 0; x < width; ++x)
                            anyAlpha_ |= out[x] >> 24;
                    break;
                }
                Decode_Fields(in, out, width);
                break;
            case 24:
                for (std::size_t x = 0; x < width; ++x, in += 3)
                    out[x] = (std::uint32_t(in[2]) << 16) | (std::uint32_t(in[1]) << 8) | in[0];
                break;
            default:
                Decode_Fields(in, out, width);
            }
        }
    }

    void Decode_Fields(const std::uint8_t* in, std::uint32_t* out, std::size_t width)
    {
        const bool wide = header_.bits == 32;
        const Channel &red = channels_[0], &green = channels_[1], &blue = channels_[2];
        for (std::size_t x = 0; x < width; ++x) {
            const std::uint32_t pixel = wide ? Le32(in + 4 * x) : Le16(in + 2 * x);
            out[x] = (red(pixel) << 16) | (green(pixel) << 8) | blue(pixel);
        }
        if (keepAlpha_)
            for (std::size_t x = 0; x < width; ++x) {
                const std::uint32_t alpha = alpha_(wide ? Le32(in + 4 * x) : Le16(in + 2 * x));
                anyAlpha_ |= alpha;
                out[x] |= alpha << 24;
            }
    }

    std::uint8_t Next_Byte()
    {
        std::size_t count = 1;
        const std::uint8_t* byte = file_.Peek(count);
        if (!byte)
            Fail();
        file_.Skip(1);
        return *byte;
    }

    // Runs and literal stretches of indices, row by row, until the end code
    // or the last row's end. Every pixel must be set: a delta (which moves
    // over pixels), an end of line before the row's end and an end of bitmap
    // before the last pixel would leave pixels that the file never gives.
    void Decode_Rle()
    {
        const BmpHeader& h = header_;
        const bool four = h.compression == Rle4;
        long long x = 0, y = 0;
        // Indices as they stand must lie within the row; a run of one index
        // stops at the row's end.
        auto put = [&](std::uint32_t index, bool literal) {
            if (x >= h.width) {
                if (literal)
                    throw Failure(Damaged);
                return;
            }
            Row(y)[x++] = Colour(index);
        };
        while (y < h.height) {
            const std::uint8_t count = Next_Byte(), value = Next_Byte();
            if (count > 0) {
                for (unsigned i = 0; i < count; ++i)
                    put(four ? (i & 1 ? value & 0x0F : value >> 4) : value, false);
                continue;
            }
            switch (value) {
            case 0:  // end of line
                if (x < h.width)
                    throw Failure(RleLeavesPixelsUnset);
                x = 0;
                ++y;
                break;
            case 1:  // end of bitmap
                if (y < h.height - 1 || x < h.width)
                    throw Failure(RleLeavesPixelsUnset);
                return;
            case 2: {  // delta: right and down, over pixels it leaves unset
                const std::uint8_t right = Next_Byte(), down = Next_Byte();
                if (right != 0 || down != 0)
                    throw Failure(RleLeavesPixelsUnset);
                break;
            }
            default: {  // value indices as they stand, padded to a 16-bit boundary
                const unsigned bytes = four ? (value + 1u) / 2 : value;
                for (unsigned i = 0; i < bytes; ++i) {
                    const std::uint8_t byte = Next_Byte();
                    if (!four) {
                        put(byte, true);
                        continue;
                    }
                    put(byte >> 4, true);
                    if (2 * i + 1 < value)
                        put(byte & 0x0F, true);
                }
                if (bytes & 1)
                    Next_Byte();
            }
            }
        }
    }

    PictureSource& file_;
    BmpHeader header_;
    std::uint32_t palette_[256] = {};
    bool keepAlpha_ = false;      // alphas wanted, and the pixels have a field for them
    Channel alpha_;               // that field
    std::uint32_t anyAlpha_ = 0;  // the alphas met, or'ed: 0 if all were 0
    Channel channels_[3];
    PixelRows* rows_ = nullptr;
};

}  // namespace

std::unique_ptr<PictureDecoder> Make_Bmp_Decoder(PictureSource& source)
{
    return std::make_unique<BmpDecoder>(source);
}
