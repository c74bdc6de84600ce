#pragma once

#include <filesystem>
#include <string>

// A path as UTF-8 text for messages, with the platform's separators; bytes of
// a name that are not UTF-8 text, and control characters, shown as \xNN.
std::string Path_Text(const std::filesystem::path& path);

// A path from a command-line argument: on Windows the argument is UTF-8 (made
// from the wide command line); elsewhere it is the system's bytes as they are.
std::filesystem::path Path_From_Argument(const std::string& argument);
