/*
 * Judges from a picture's bytes whether its pixel data is all there, without working out a single
 * colour. Check_Picture picks the check by the opening bytes; BMP is settled by arithmetic on the
 * header or a walk over run codes, GIF by counting the pixels its codes would give, PNG by
 * stepping from chunk to chunk. No state is kept between calls. A reply starts out whole and a
 * check must find a reason to refuse, so a caller has to look at NeedsWholeFile before it relies
 * on Whole.
 */
#include "PictureCheck.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

const char EndsEarly[] = "its data ends early";
const char Damaged[] = "its data is damaged";

// The size defaults to -1, for refusals made before the header's sides were read; later ones pass
// it on.
PictureCheck Refused(const char* reason, long long width = -1, long long height = -1)
{
    PictureCheck check;
    check.Whole = false;
    check.Reason = reason;
    check.Width = width;
    check.Height = height;
    return check;
}

// Put together byte by byte, so the result depends neither on the machine's byte order nor on the
// alignment of p.
std::uint32_t Le16(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8);
}
std::uint32_t Le32(const std::uint8_t* p)
{
    return Le16(p) | (Le16(p + 2) << 16);
}
std::uint32_t Be32(const std::uint8_t* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
           p[3];
}

// ---- BMP

constexpr std::size_t BmpFileHeader = 14;
enum BmpCompression : std::uint32_t {
    Rgb = 0,
    Rle8 = 1,
    Rle4 = 2,
    Bitfields = 3,
    AlphaBitfields = 6
};

// Walks RLE data from at; true when an end-of-bitmap code lies inside the data.
bool Rle_Ends_Inside(const std::uint8_t* data, std::size_t size, std::size_t at, bool fourBit)
{
    while (at + 2 <= size) {
        const std::uint8_t count = data[at], value = data[at + 1];
        at += 2;
        if (count != 0)
            continue;  // an encoded run
        if (value == 1)
            return true;  // end of bitmap
        if (value == 0)
            continue;  // end of line
        if (value == 2) {
            at += 2;  // a move right and down
            continue;
        }
        // Here value counts pixels. Five pixels take 3 bytes at four bits each, padded to 4, or 5
        // bytes at eight bits, padded to 6. Without the padding the next code would be read one
        // byte off.
        std::size_t bytes = fourBit ? (std::size_t(value) + 1) / 2 : value;
        at += bytes + (bytes & 1);  // an absolute run, padded to a word
    }
    return false;
}

}  // namespace

PictureKind Sniff_Picture(const std::uint8_t* data, std::size_t size)
{
    auto starts = [&](const char* magic, std::size_t length) {
        // The length is tested first, so memcmp does not read past a short buffer.
        return size >= length && std::memcmp(data, magic, length) == 0;
    };
    if (starts("\x89PNG\r\n\x1A\n", 8))
        return PictureKind::Png;
    if (starts("GIF87a", 6) || starts("GIF89a", 6))
        return PictureKind::Gif;
    if (starts("\xFF\xD8\xFF", 3))
        return PictureKind::Jpeg;
    if (starts("BM", 2))
        return PictureKind::Bmp;
    return PictureKind::Unknown;
}

PictureCheck Check_Bmp(const std::uint8_t* data, std::size_t available, std::uint64_t fileSize)
{
    const std::size_t size = available;
    if (size < BmpFileHeader + 4)
        return Refused(EndsEarly);
    const std::uint32_t dataOffset = Le32(data + 10);
    const std::uint32_t infoSize = Le32(data + 14);
    // The smallest header accepted is the 12-byte core header; the test below relies on this to
    // tell just two layouts apart.
    if (infoSize < 12)
        return Refused(Damaged);
    // The fields read below: sides and depth, and the compression after a core header.
    if (size < BmpFileHeader + (infoSize == 12 ? 12 : 20))
        return Refused(EndsEarly);

    const std::uint8_t* info = data + BmpFileHeader;
    long long width, height;
    std::uint32_t bitsPerPixel, compression = Rgb;
    if (infoSize == 12) {  // the OS/2 core header: 16-bit sides
        width = Le16(info + 4);
        height = Le16(info + 6);
        bitsPerPixel = Le16(info + 10);
    } else {
        width = std::int32_t(Le32(info + 4));
        height = std::int32_t(Le32(info + 8));
        bitsPerPixel = Le16(info + 14);
        compression = Le32(info + 16);
    }
    // The sides are held as long long, so even the lowest 32-bit height can be negated without
    // overflow.
    if (height < 0)
        height = -height;  // rows stored top-down
    PictureCheck check;
    check.Width = width;
    check.Height = height;
    // This also keeps a negative width out of the unsigned arithmetic below, where it would turn
    // into a huge row length.
    if (width <= 0 || height <= 0)
        return check;  // the decoder refuses it

    // An offset that points into the headers is replaced by their end: 0 with a 40-byte info
    // header gives 54.
    const std::size_t pixelsAt =
        dataOffset >= BmpFileHeader + infoSize ? dataOffset : BmpFileHeader + infoSize;
    switch (compression) {
    case Rgb:
    case Bitfields:
    case AlphaBitfields: {
        // Rows are padded to four bytes: 3 pixels of 24 bits are 72 bits, and (72 + 31) / 32 * 4
        // gives 12 bytes, not 9.
        const unsigned long long rowBytes =
            ((unsigned long long)width * bitsPerPixel + 31) / 32 * 4;
        // Compared with fileSize, not available, so the first bytes of a file are enough for this
        // answer.
        if (pixelsAt + rowBytes * (unsigned long long)height > fileSize)
            return Refused(EndsEarly, width, height);
        return check;
    }
    case Rle8:
    case Rle4:
        // Run lengths cannot be foretold from the header. The reply still carries the size, and
        // Whole stays true although nothing has been decided.
        if (available < fileSize) {
            check.NeedsWholeFile = true;
            return check;
        }
        if (!Rle_Ends_Inside(data, size, pixelsAt, compression == Rle4))
            return Refused(EndsEarly, width, height);
        return check;
    default:
        return check;  // not a kind the decoder reads; it says so itself
    }
}

namespace {

// ---- GIF

// Counts the pixels that LZW codes give, up to the end code or the codes' end.
// False when a code refers to no table entry.
bool Count_Lzw_Pixels(const std::vector<std::uint8_t>& codes, int minimumCodeSize,
                      unsigned long long& pixels)
{
    const int clear = 1 << minimumCodeSize, end = clear + 1;
    std::vector<std::uint32_t> lengths(4096, 0);
    for (int i = 0; i < clear; ++i)
        lengths[std::size_t(i)] = 1;
    // The first free entry follows the clear and end codes: a minimum code size of 2 gives clear
    // 4, end 5, next 6 and codes of 3 bits.
    int codeSize = minimumCodeSize + 1, next = end + 1, previous = -1;
    std::uint32_t bits = 0;
    int bitCount = 0;
    pixels = 0;
    for (std::size_t at = 0;;) {
        while (bitCount < codeSize && at < codes.size()) {
            // Codes are packed from the low bit up. At most 11 bits are left over when a byte is
            // added, so 32 bits suffice.
            bits |= std::uint32_t(codes[at++]) << bitCount;
            bitCount += 8;
        }
        if (bitCount < codeSize)
            return true;  // the codes ran out without an end code
        const int code = int(bits & ((1u << codeSize) - 1));
        bits >>= codeSize;
        bitCount -= codeSize;

        if (code == clear) {
            codeSize = minimumCodeSize + 1;
            next = end + 1;
            previous = -1;
            continue;
        }
        if (code == end)
            return true;
        std::uint32_t length;
        // The first code after a clear has no predecessor, so it must be a plain colour and adds
        // no entry.
        if (previous < 0) {
            if (code >= clear)
                return false;
            length = 1;
        } else {
            if (code < next)
                length = lengths[std::size_t(code)];
            else if (code == next)
                length = lengths[std::size_t(previous)] + 1;
            else
                return false;
            // A full table stays as it is until a clear code, and codes stay at 12 bits. Before
            // that the width grows as soon as next no longer fits: from 3 bits to 4 when next
            // reaches 8.
            if (next < 4096) {
                lengths[std::size_t(next)] = lengths[std::size_t(previous)] + 1;
                ++next;
                if (next == (1 << codeSize) && codeSize < 12)
                    ++codeSize;
            }
        }
        pixels += length;
        previous = code;
    }
}

}  // namespace

PictureCheck Check_Gif(const std::uint8_t* data, std::size_t size)
{
    constexpr std::size_t ScreenAt = 6;
    if (size < ScreenAt + 7)
        return Refused(EndsEarly);
    const long long width = Le16(data + ScreenAt), height = Le16(data + ScreenAt + 2);
    const std::uint8_t screenFlags = data[ScreenAt + 4];
    std::size_t at = ScreenAt + 7;
    // A colour table has 2 to the power n + 1 entries of three bytes, so n = 7 skips 768 bytes. A
    // table past the end is caught by the next test of at.
    if (screenFlags & 0x80)
        at += 3u << ((screenFlags & 7) + 1);

    // Skips data sub-blocks from at up to their terminator; false past the end.
    auto skip_blocks = [&](std::vector<std::uint8_t>* into) {
        while (at < size) {
            const std::size_t length = data[at++];
            if (length == 0)
                return true;
            if (at + length > size)
                return false;
            if (into)
                into->insert(into->end(), data + at, data + at + length);
            at += length;
        }
        return false;
    };

    // Extensions are stepped over until the first image, which decides the answer; later frames
    // are not looked at.
    for (;;) {
        if (at >= size)
            return Refused(EndsEarly, width, height);
        const std::uint8_t introducer = data[at++];
        if (introducer == 0x21) {  // an extension: label, then sub-blocks
            if (at >= size)
                return Refused(EndsEarly, width, height);
            ++at;
            if (!skip_blocks(nullptr))
                return Refused(EndsEarly, width, height);
            continue;
        }
        if (introducer == 0x3B)
            return Refused("it holds no image", width, height);
        if (introducer != 0x2C)
            return Refused(Damaged, width, height);

        if (at + 9 > size)
            return Refused(EndsEarly, width, height);
        const unsigned long long frameWidth = Le16(data + at + 4),
                                 frameHeight = Le16(data + at + 6);
        const std::uint8_t frameFlags = data[at + 8];
        at += 9;
        if (frameFlags & 0x80)
            at += 3u << ((frameFlags & 7) + 1);
        if (at >= size)
            return Refused(EndsEarly, width, height);
        const int minimumCodeSize = data[at++];
        if (minimumCodeSize < 1 || minimumCodeSize > 11)
            return Refused(Damaged, width, height);
        // The sub-blocks are joined first because a code may straddle the border between two of
        // them.
        std::vector<std::uint8_t> codes;
        if (!skip_blocks(&codes))
            return Refused(EndsEarly, width, height);
        unsigned long long pixels = 0;
        if (!Count_Lzw_Pixels(codes, minimumCodeSize, pixels))
            return Refused(Damaged, width, height);
        // More pixels than the frame holds are accepted; only too few mean missing data.
        if (pixels < frameWidth * frameHeight)
            return Refused(EndsEarly, width, height);
        PictureCheck check;
        check.Width = width;
        check.Height = height;
        return check;
    }
}

PictureCheck Check_Png_Chunks(const ReadAt& read, std::uint64_t size)
{
    // The overhead is the length, type and checksum, four bytes each; a chunk's length field
    // counts its data alone.
    constexpr std::uint64_t SignatureBytes = 8, ChunkOverhead = 12;
    long long width = -1, height = -1;
    int colourType = -1;
    PictureCheck check;
    for (std::uint64_t at = SignatureBytes;;) {
        // A chunk's length and type, and for the header its fields.
        std::uint8_t head[8 + 13];
        if (at + ChunkOverhead > size || !read(at, head, 8))
            return Refused(EndsEarly, width, height);
        const std::uint32_t length = Be32(head);
        const std::uint8_t* type = head + 4;
        if (length > 0x7FFFFFFFu)
            return Refused(Damaged, width, height);
        for (int i = 0; i < 4; ++i)
            if (!((type[i] >= 'A' && type[i] <= 'Z') || (type[i] >= 'a' && type[i] <= 'z')))
                return Refused(Damaged, width, height);
        // The test above ensures that at + 12 is within size, so this subtraction cannot wrap
        // around, while adding length to at is avoided.
        if (length > size - at - ChunkOverhead)
            return Refused(EndsEarly, width, height);

        const bool first = at == SignatureBytes;
        // IHDR must come first and nowhere else, so the sides and colour type are known before
        // other chunks are looked at.
        if (first != (std::memcmp(type, "IHDR", 4) == 0) || (first && length != 13))
            return Refused(Damaged, width, height);
        if (first) {
            if (!read(at + 8, head + 8, 13))
                return Refused(EndsEarly, width, height);
            width = Be32(head + 8);
            height = Be32(head + 12);
            colourType = head[8 + 9];
        }
        // Grayscale (0) and truecolour (2) pictures name a colour key here;
        // without it the decoder gives every pixel its stored colour.
        if (std::memcmp(type, "tRNS", 4) == 0 && (colourType == 0 || colourType == 2) &&
            check.DropLength == 0) {
            check.DropOffset = std::size_t(at);
            check.DropLength = std::size_t(ChunkOverhead + length);
        }
        if (std::memcmp(type, "IEND", 4) == 0)
            break;
        // Each step moves at least 12 bytes on, so the walk ends even over empty chunks.
        at += ChunkOverhead + length;
    }
    check.Width = width;
    check.Height = height;
    return check;
}

PictureCheck Check_Png(const std::uint8_t* data, std::size_t size)
{
    return Check_Png_Chunks(
        [&](std::uint64_t offset, std::uint8_t* out, std::size_t count) {
            // Written as a subtraction because offset + count could overflow.
            if (offset > size || count > size - offset)
                return false;
            std::memcpy(out, data + offset, count);
            return true;
        },
        size);
}

PictureCheck Check_Picture(const std::uint8_t* data, std::size_t available, std::uint64_t fileSize)
{
    const PictureKind kind = Sniff_Picture(data, available);
    // BMP is left out since Check_Bmp decides for itself whether the start is enough.
    if ((kind == PictureKind::Gif || kind == PictureKind::Png) && available < fileSize) {
        PictureCheck check;
        check.NeedsWholeFile = true;
        return check;
    }
    switch (kind) {
    case PictureKind::Bmp:
        return Check_Bmp(data, available, fileSize);
    case PictureKind::Gif:
        return Check_Gif(data, available);
    case PictureKind::Png:
        return Check_Png(data, available);
    default:
        // JPEG and unknown data get the default reply: whole, with both sides at -1.
        return PictureCheck{};
    }
}
