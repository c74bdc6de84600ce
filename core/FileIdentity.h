#pragma once
// One idea of "the same file" for the whole program: which file a name
// stands for, however it is reached (links of either kind, linked folders).

#include <filesystem>
#include <string>

// For an existing file (links followed), its device and inode (on Windows its
// volume and file index); for a name with no file behind it yet, its folder's
// identity and its own name (after following a dangling link; on Windows as
// Windows compares names, whatever their case), so that two names of one
// future file agree.
std::string File_Identity(const std::filesystem::path& path);

// Whether a and b stand for the same file.
bool Same_File(const std::filesystem::path& a, const std::filesystem::path& b);

// The name a path ends at once its symbolic links are followed, link by link
// (a relative link from the folder that holds it); the file need not exist.
// The path itself where it is no link or the chain is too long.
std::filesystem::path Link_Target(const std::filesystem::path& path);
