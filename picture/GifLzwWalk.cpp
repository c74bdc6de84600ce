#include "GifLzwWalk.h"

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

LzwWalk Walk_Lzw(PictureSource& source, int minimumCodeSize, std::uint64_t pixels)
{
    LzwWalk walk;
    const int clear = 1 << minimumCodeSize, end = clear + 1;
    // As giflib counts: runningCode - 2 is the entry that the current code
    // defines, so the entries in the table are those between the end code and
    // it; the width grows once runningCode passes maxCode1. A clear code
    // empties the table by these counts alone: a file of clear codes costs
    // no more than one of pixels.
    int runningCode = 0, runningBits = 0, maxCode1 = 0, lastCode = -1;
    bool lastEntryMade = false;                      // the table is full and its last entry made
    std::array<std::uint32_t, MaxCode + 1> lengths;  // pixels of each entry in the table
    for (int literal = 0; literal < clear; ++literal)
        lengths[std::size_t(literal)] = 1;
    auto reset = [&] {
        runningCode = end + 1;
        runningBits = minimumCodeSize + 1;
        maxCode1 = 1 << runningBits;
        lastCode = -1;
        lastEntryMade = false;
    };
    reset();
    BlockBits bits(source);
    std::uint64_t done = 0;
    for (;;) {
        int code;
        if (!bits.Read(runningBits, code))
            return walk;
        if (runningCode < MaxCode + 2 && ++runningCode > maxCode1 && runningBits < MaxCodeBits) {
            maxCode1 <<= 1;
            ++runningBits;
        }
        if (code == end) {
            walk.endedEarly = done < pixels;
            walk.whole = done == pixels && bits.At_Terminator();
            return walk;
        }
        if (code == clear) {
            ++walk.clears;
            reset();
            continue;
        }
        const int defining = runningCode - 2;
        const bool inTable =
            code < clear || (code > end && code < defining) || (code == defining && lastEntryMade);
        std::uint32_t length;
        if (inTable) {
            length = lengths[std::size_t(code)];
        } else {
            // Only the entry this very code defines may be used before it is
            // in the table: the last code's string and its own first pixel.
            if (code != defining || lastCode < 0)
                return walk;
            length = lengths[std::size_t(lastCode)] + 1;
        }
        if (lastCode >= 0 && defining <= MaxCode && !(defining == MaxCode && lastEntryMade)) {
            lengths[std::size_t(defining)] = lengths[std::size_t(lastCode)] + 1;
            lastEntryMade = defining == MaxCode;
        }
        done += length;
        if (done > pixels)
            return walk;  // a code past the last pixel
        lastCode = code;
    }
}
