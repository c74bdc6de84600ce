#pragma once
// File names as the window holds them (QString) and as the core opens them.

#include <QString>

#include <filesystem>
#include <string>

inline std::filesystem::path To_Path(const QString& name)
{
    const QByteArray utf8 = name.toUtf8();
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline QString From_Path(const std::filesystem::path& path)
{
    const std::u8string utf8 = path.u8string();
    return QString::fromUtf8(reinterpret_cast<const char*>(utf8.data()), qsizetype(utf8.size()));
}
