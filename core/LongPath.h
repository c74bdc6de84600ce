#pragma once
// Names longer than Windows' classic limit of 260 characters.

#include <filesystem>

// On Windows, a path that is too long for the classic limit in its extended
// form ("\\?\C:\..." or "\\?\UNC\server\share\..."), which the system's wide
// functions take up to 32,767 characters; a shorter path as it is. Elsewhere
// the path as it is.
std::filesystem::path Long_Path(const std::filesystem::path& path);
