#include "MapPath.h"

std::filesystem::path Map_Path_For(const std::filesystem::path& picture)
{
    using Text = std::filesystem::path::string_type;
    const Text& text = picture.native();
#ifdef _WIN32
    const Text separators = L"/\\";
#else
    const Text separators = "/";
#endif
    const std::size_t separator = text.find_last_of(separators);
    const std::size_t nameStart = separator == Text::npos ? 0 : separator + 1;
    const std::size_t dot = text.rfind(Text::value_type('.'));
    Text map = dot != Text::npos && dot >= nameStart ? text.substr(0, dot) : text;
    for (const char c : {'.', 'm', 'a', 'p'})
        map.push_back(Text::value_type(c));
    return std::filesystem::path(std::move(map));
}
