#pragma once
// UTF-8, as the commands hold text, and UTF-16, as Windows takes it.

#include <string>

#include <windows.h>

inline std::wstring Wide(const std::string& text)
{
    std::wstring wide(text.size(), L'\0');
    wide.resize(std::size_t(MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()),
                                                wide.data(), int(wide.size()))));
    return wide;
}

inline std::string Utf8(const std::wstring& wide)
{
    std::string text(wide.size() * 3, '\0');
    text.resize(std::size_t(WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()),
                                                text.data(), int(text.size()), nullptr, nullptr)));
    return text;
}
