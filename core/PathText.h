#pragma once

#include <filesystem>
#include <string>

// A path as UTF-8 text for messages, with the platform's separators; bytes of
// a name that are not UTF-8 text, and control characters, shown as \xNN.
std::string Path_Text(const std::filesystem::path& path);
