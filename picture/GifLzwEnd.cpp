#include "GifLzwEnd.h"

#include <array>

namespace {

constexpr int MaxCodeBits = 12;
constexpr int MaxCode = (1 << MaxCodeBits) - 1;

// The bits of a frame's data blocks, least significant first, block by block.
class BlockBits {
public:
    explicit BlockBits(PictureSource& source) : source_(source) {}

    // The next code of the given width; false where the blocks end first.
    bool Read(int bits, int& code)
    {
        while (count_ < bits) {
            std::uint8_t byte;
            if (!Next_Byte(byte))
                return false;
            buffer_ |= std::uint32_t(byte) << count_;
            count_ += 8;
        }
        code = int(buffer_ & ((1u << bits) - 1));
        buffer_ >>= bits;
        count_ -= bits;
        return true;
    }

    // Whether the current block holds no further byte and the terminator follows.
    bool At_Terminator()
    {
        std::uint8_t length;
        return left_ == 0 && source_.Read(&length, 1) == 1 && length == 0;
    }

private:
    bool Next_Byte(std::uint8_t& byte)
    {
        if (left_ == 0) {
            std::uint8_t length;
            if (source_.Read(&length, 1) != 1 || length == 0)
                return false;
            left_ = length;
        }
        if (available_ == 0) {
            // The rest of the block as far as the source holds it at once.
            std::size_t count = left_;
            next_ = source_.Peek(count);
            if (!next_)
                return false;
            source_.Skip(count);
            available_ = count;
        }
        --left_;
        --available_;
        byte = *next_++;
        return true;
    }

    PictureSource& source_;
    std::size_t left_ = 0;                // bytes of the current block not yet taken
    const std::uint8_t* next_ = nullptr;  // of those, the ones already fetched
    std::size_t available_ = 0;
    std::uint32_t buffer_ = 0;
    int count_ = 0;
};

}  // namespace

bool Lzw_Ends_With_The_Pixels(PictureSource& source, int minimumCodeSize, std::uint64_t pixels)
{
    const int clear = 1 << minimumCodeSize, end = clear + 1;
    // As giflib counts: runningCode - 2 is the entry that the current code
    // defines; the width grows once runningCode passes maxCode1.
    int runningCode = 0, runningBits = 0, maxCode1 = 0, lastCode = -1;
    std::array<std::uint32_t, MaxCode + 1> lengths{};  // 0: not in the table
    auto reset = [&] {
        runningCode = end + 1;
        runningBits = minimumCodeSize + 1;
        maxCode1 = 1 << runningBits;
        lastCode = -1;
        lengths.fill(0);
        for (int literal = 0; literal < clear; ++literal)
            lengths[std::size_t(literal)] = 1;
    };
    reset();
    BlockBits bits(source);
    std::uint64_t done = 0;
    for (;;) {
        int code;
        if (!bits.Read(runningBits, code))
            return false;
        if (runningCode < MaxCode + 2 && ++runningCode > maxCode1 && runningBits < MaxCodeBits) {
            maxCode1 <<= 1;
            ++runningBits;
        }
        if (code == end)
            return done == pixels && bits.At_Terminator();
        if (code == clear) {
            reset();
            continue;
        }
        const int defining = runningCode - 2;
        std::uint32_t length = lengths[std::size_t(code)];
        if (length == 0) {
            // Only the entry this very code defines may be used before it is
            // in the table: the last code's string and its own first pixel.
            if (code != defining || lastCode < 0)
                return false;
            length = lengths[std::size_t(lastCode)] + 1;
        }
        if (lastCode >= 0 && defining <= MaxCode && lengths[std::size_t(defining)] == 0)
            lengths[std::size_t(defining)] = lengths[std::size_t(lastCode)] + 1;
        done += length;
        if (done > pixels)
            return false;  // a code past the last pixel
        lastCode = code;
    }
}
