#pragma once

#include <filesystem>

// The map file beside a picture: the picture's path with the extension of its
// file name (from the last dot on) replaced by ".map", or with ".map" appended
// when the file name has none (a name that only starts with a dot, ".png",
// has none). "/art/tile.png" gives "/art/tile.map".
std::filesystem::path Map_Path_For(const std::filesystem::path& picture);
