#pragma once

#include <filesystem>
#include <string>

// A path as UTF-8 text for messages, with the platform's separators.
std::string Path_Text(const std::filesystem::path& path);
