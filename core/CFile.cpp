/*
 * Owns one std::FILE and words errno and paths for messages.
 */
#include "CFile.h"

#include <cerrno>
#include <system_error>

CFile::~CFile()
{
    if (file_)
        std::fclose(file_);
}

bool CFile::Open(const std::filesystem::path& path, const char* mode)
{
    // Cleared so that Last_Error_Text can't report an earlier call's error as this one's.
    errno = 0;
#ifdef _WIN32
    std::wstring wideMode(mode, mode + std::char_traits<char>::length(mode));
    file_ = _wfopen(path.c_str(), wideMode.c_str());
#else
    file_ = std::fopen(path.c_str(), mode);
#endif
    return file_ != nullptr;
}

bool CFile::Close()
{
    errno = 0;
    std::FILE* file = file_;
    // Dropped before fclose, which ends the stream even on failure, so the destructor can't close
    // it again.
    file_ = nullptr;
    return std::fclose(file) == 0;
}

std::string Last_Error_Text(int fallback)
{
    return std::generic_category().message(errno != 0 ? errno : fallback);
}

std::string Path_Text(const std::filesystem::path& path)
{
    // Messages show the platform's separators, whatever the name was built with.
    const std::u8string text = std::filesystem::path(path).make_preferred().u8string();
    return std::string(text.begin(), text.end());
}
