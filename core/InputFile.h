#pragma once
// A file from outside, opened for reading only once it has proved to be a
// regular file. A named pipe, a device or a folder is refused without waiting
// for a writer, and the check and every read concern the same opened file, so
// nothing can swap the name in between. Each platform opens and checks a file
// its own way (InputFilePosix.cpp, InputFileWindows.cpp).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

class InputFile {
public:
    InputFile() = default;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile();

    // Opens path for reading. False with Error() set when it cannot be opened or
    // is not a regular file; kindOfFile names what it should have been, as in
    // "is a named pipe, not a picture file".
    bool Open(const std::filesystem::path& path, const char* kindOfFile);

    // The size of the opened file when it was opened.
    std::uint64_t Size() const { return size_; }

    // Whether the opened file says it has changed since it was opened: its
    // size, or its modification or change time (a rewrite in place shows
    // there). True when it cannot be told.
    bool Changed() const;

    // Reads until count bytes or the end of the file; the number read, or -1
    // with Error() set when the system reports a read error.
    std::ptrdiff_t Read(void* buffer, std::size_t count);

    // Makes the next Read start at offset; false with Error() set when it cannot.
    bool Seek(std::uint64_t offset);

    // Why the last Open or Read failed, in the system's words where it has any.
    const std::string& Error() const { return error_; }

private:
    // One read call: the bytes read, 0 at the end, -1 with errno on an error.
    long long Read_Some(unsigned char* bytes, std::size_t count);

    int fd_ = -1;
    std::uint64_t size_ = 0;
    std::int64_t modified_ = 0, changed_ = 0;  // at open, in the system's finest unit
    std::string error_;
};
