#include "PathText.h"

std::string Path_Text(const std::filesystem::path& path)
{
    // Messages show the platform's separators, whatever the name was built with.
    const std::u8string text = std::filesystem::path(path).make_preferred().u8string();
    return std::string(text.begin(), text.end());
}
