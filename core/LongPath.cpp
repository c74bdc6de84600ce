#include "LongPath.h"

#ifdef _WIN32

#include <string>

#include <windows.h>

namespace fs = std::filesystem;

fs::path Long_Path(const fs::path& path)
{
    // 248, not 260: a folder's own name must leave room for an 8.3 name in it.
    constexpr std::size_t Limit = 248;
    const std::wstring& given = path.native();
    if (given.rfind(LR"(\\?\)", 0) == 0)
        return path;
    // The extended form is taken literally: Windows' own full form of the
    // path (absolute, "\" only, no "." or "..") goes after the prefix.
    const DWORD needed = GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
    if (needed == 0)
        return path;
    std::wstring full(needed, L'\0');
    full.resize(GetFullPathNameW(given.c_str(), needed, full.data(), nullptr));
    if (full.size() < Limit || full.size() >= needed)
        return path;
    if (full.rfind(LR"(\\)", 0) == 0)
        return fs::path(LR"(\\?\UNC\)" + full.substr(2));
    return fs::path(LR"(\\?\)" + full);
}

#else

std::filesystem::path Long_Path(const std::filesystem::path& path)
{
    return path;
}

#endif
