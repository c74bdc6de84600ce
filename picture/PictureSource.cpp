/*
 * Serves a picture's bytes from one buffered window over the file. Seek and Skip only move the
 * position; Peek refills through Fill when that position lies outside the window, and Read copies
 * from successive Peeks. Fill records why bytes ran out, and neither mark is ever cleared, so
 * callers can test them after a short read.
 */
#include "PictureSource.h"

#include <algorithm>
#include <cstring>

namespace {

// Large enough that a read costs little per byte, small enough to stay in cache.
constexpr std::size_t BufferBytes = 256 * 1024;

}  // namespace

PictureSource::PictureSource(ReadAt readAt, std::uint64_t size, ErrorText errorText)
    : readAt_(std::move(readAt)), errorText_(std::move(errorText)), size_(size)
{
}

PictureSource::PictureSource(const std::uint8_t* bytes, std::size_t size)
    : PictureSource(
          [bytes, size](std::uint64_t offset, void* out, std::size_t count) -> std::ptrdiff_t {
              // Checked first, because the unsigned subtraction below would wrap for an offset
              // past the end.
              if (offset >= size)
                  return 0;
              const std::size_t n = std::min<std::size_t>(count, size - std::size_t(offset));
              std::memcpy(out, bytes + offset, n);
              return std::ptrdiff_t(n);
          },
          size, [] { return std::string(); })
{
}

bool PictureSource::Fill()
{
    if (failed_)
        return false;
    // Seek and Skip accept positions beyond the end, so this must precede the subtraction. With
    // 400000 bytes and position 300000, the next read asks for 100000, not 262144.
    if (position_ >= size_) {
        ended_ = true;
        return false;
    }
    buffer_.resize(BufferBytes);
    const std::size_t want = std::size_t(std::min<std::uint64_t>(BufferBytes, size_ - position_));
    const std::ptrdiff_t got = readAt_(position_, buffer_.data(), want);
    if (got < 0) {
        failed_ = true;
        error_ = errorText_();
        return false;
    }
    bufferStart_ = position_;
    bufferLength_ = std::size_t(got);
    if (got == 0) {
        ended_ = true;  // the file is shorter now than when it was opened
        return false;
    }
    return true;
}

const std::uint8_t* PictureSource::Peek(std::size_t& count)
{
    if (position_ < bufferStart_ || position_ >= bufferStart_ + bufferLength_) {
        if (!Fill()) {
            count = 0;
            return nullptr;
        }
    }
    const std::size_t at = std::size_t(position_ - bufferStart_);
    // Cut at the window's end: 500 bytes buffered from 1000, position 1400 and count 200 give 100.
    count = std::min(count, bufferLength_ - at);
    return buffer_.data() + at;
}

void PictureSource::Skip(std::uint64_t count)
{
    position_ += count;
}

std::size_t PictureSource::Read(void* out, std::size_t count)
{
    auto* bytes = static_cast<std::uint8_t*>(out);
    std::size_t done = 0;
    while (done < count) {
        // Peek lowers n to what is buffered, so a request crossing the window's end takes several
        // rounds.
        std::size_t n = count - done;
        const std::uint8_t* from = Peek(n);
        if (!from)
            break;
        std::memcpy(bytes + done, from, n);
        position_ += n;
        done += n;
    }
    return done;
}

void PictureSource::Seek(std::uint64_t offset)
{
    position_ = offset;
}
