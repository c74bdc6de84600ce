/*
 * Walks the PNG's chunks again from the first one, feeding the data of each IDAT to a single zlib
 * inflater until IEND. The inflated bytes are thrown away: only reaching the stream's end, where
 * zlib compares the Adler-32, matters. It moves the source's position, so it belongs after the
 * decoding.
 */
#include "PngImageData.h"

#include "Refusal.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>

#include <zlib.h>

namespace {

constexpr std::uint64_t SignatureBytes = 8;
constexpr std::uint32_t ImageData = 0x49444154;  // "IDAT"
constexpr std::uint32_t End = 0x49454E44;        // "IEND"

std::uint32_t Be32(const std::uint8_t* p)
{
    // Most significant byte first: 00 00 01 02 gives 258.
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
           p[3];
}

struct Inflater {
    z_stream stream{};
    Inflater()
    {
        if (inflateInit(&stream) != Z_OK)
            throw std::bad_alloc();
    }
    ~Inflater() { inflateEnd(&stream); }
};

}  // namespace

void Check_Png_Image_Data(PictureSource& file)
{
    Inflater zlib;
    auto output = std::make_unique<std::uint8_t[]>(64 * 1024);
    std::uint8_t input[16 * 1024];
    bool ended = false;
    file.Seek(SignatureBytes);
    for (;;) {
        std::uint8_t header[8];
        if (file.Read(header, sizeof header) != sizeof header)
            Refuse(file, false, true);
        const std::uint32_t length = Be32(header), type = Be32(header + 4);
        if (type == End)
            break;
        if (type != ImageData) {
            // Widened before adding the CRC's four bytes, since a length near 2^32 would wrap. A
            // skip past the file's end shows up as a short header read.
            file.Skip(std::uint64_t(length) + 4);
            continue;
        }
        // A chunk of 40000 bytes is taken as 16384, 16384 and 7232. An empty one never enters the
        // loop, so it is accepted even after the stream's end.
        for (std::uint32_t left = length; left > 0;) {
            const std::size_t count = std::min<std::size_t>(left, sizeof input);
            if (file.Read(input, count) != count)
                Refuse(file, false, true);
            left -= std::uint32_t(count);
            if (ended)
                throw Failure(Damaged);  // image data after the stream's end
            zlib.stream.next_in = input;
            zlib.stream.avail_in = uInt(count);
            while (zlib.stream.avail_in > 0 && !ended) {
                // The same block is reused each round, so memory stays fixed however much the data
                // inflates to.
                zlib.stream.next_out = output.get();
                zlib.stream.avail_out = 64 * 1024;
                const int status = inflate(&zlib.stream, Z_NO_FLUSH);
                if (status == Z_STREAM_END)
                    ended = true;
                else if (status == Z_MEM_ERROR)
                    throw std::bad_alloc();
                else if (status != Z_OK && status != Z_BUF_ERROR)
                    throw Failure(Damaged);  // a bad code or a wrong Adler-32
            }
            // Input is left only when the stream ended inside this block, so the remainder is
            // surplus.
            if (zlib.stream.avail_in > 0)
                throw Failure(Damaged);
        }
        file.Skip(4);  // the CRC, checked by libpng
    }
    if (!ended)
        throw Failure(Damaged);
}
