#pragma once
// The bytes of one picture file as its decoder asks for them: read ahead in
// large blocks, never past the size the file had when it was opened, so that a
// decoder that asks for more than the file holds is caught (Ended), not served
// with bytes from nowhere.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class PictureSource {
public:
    // Reads up to count bytes at offset: the number read (fewer only at the
    // end of the file), or -1 when the system reports an error.
    using ReadAt =
        std::function<std::ptrdiff_t(std::uint64_t offset, void* out, std::size_t count)>;
    // What the system said of a failed read.
    using ErrorText = std::function<std::string()>;

    PictureSource(ReadAt readAt, std::uint64_t size, ErrorText errorText);
    // Over bytes held in memory (the fuzzers and tests); they must outlive the source.
    PictureSource(const std::uint8_t* bytes, std::size_t size);

    std::uint64_t Size() const { return size_; }
    std::uint64_t Position() const { return position_; }

    // Copies up to count bytes from the position on and moves past them. Fewer
    // only where the file ends (Ended() is then true) or a read fails (Failed()).
    std::size_t Read(void* out, std::size_t count);

    // The buffered bytes from the position on, without moving: at least one
    // and at most count, which is set to how many; nullptr where the file
    // ends or a read fails. Skip(n) then moves past n of them.
    const std::uint8_t* Peek(std::size_t& count);
    void Skip(std::uint64_t count);

    // The next read starts at offset.
    void Seek(std::uint64_t offset);

    // A decoder asked for bytes past the end of the file.
    bool Ended() const { return ended_; }
    // A read failed; Error() says why.
    bool Failed() const { return failed_; }
    const std::string& Error() const { return error_; }

private:
    bool Fill();

    ReadAt readAt_;
    ErrorText errorText_;
    std::uint64_t size_;
    std::uint64_t position_ = 0;
    std::vector<std::uint8_t> buffer_;
    std::uint64_t bufferStart_ = 0;  // the file offset of buffer_[0]
    std::size_t bufferLength_ = 0;
    bool ended_ = false;
    bool failed_ = false;
    std::string error_;
};
