/*
 * Converts between UTF-8 and UTF-16 with one call each way, into a buffer sized for the worst case
 * and then cut to the length written.
 */
#pragma once
// Text as the commands hold it (UTF-8) as Windows takes it (UTF-16).

#include <string>

#include <windows.h>

inline std::wstring Wide(const std::string& text)
{
    // UTF-16 takes no more units than UTF-8 takes bytes.
    std::wstring wide(text.size(), L'\0');
    wide.resize(std::size_t(MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()),
                                                wide.data(), int(wide.size()))));
    return wide;
}

inline std::string Utf8(const std::wstring& text)
{
    // A UTF-16 unit needs at most three bytes.
    std::string utf8(text.size() * 3, '\0');
    utf8.resize(std::size_t(WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()),
                                                utf8.data(), int(utf8.size()), nullptr, nullptr)));
    return utf8;
}
