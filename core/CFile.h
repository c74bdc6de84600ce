#pragma once
// A std::FILE owned for one operation, opened by a filesystem path (wide on
// Windows, so any file name works) and reporting failures with the system's text.

#include <cstdio>
#include <filesystem>
#include <string>

class CFile {
public:
    CFile() = default;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;
    ~CFile();

    // Opens path with an fopen mode; false with errno set when it cannot.
    bool Open(const std::filesystem::path& path, const char* mode);
    // Closes the file; false with errno set when buffered data could not be written.
    bool Close();
    std::FILE* Get() const { return file_; }

private:
    std::FILE* file_ = nullptr;
};

// The system's description of the current errno, or of fallback when errno is 0.
std::string Last_Error_Text(int fallback);

// A path as UTF-8 text, for messages.
std::string Path_Text(const std::filesystem::path& path);
