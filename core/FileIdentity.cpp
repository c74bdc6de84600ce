#include "FileIdentity.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;

fs::path Link_Target(const fs::path& path)
{
    fs::path current = path;
    for (int hop = 0; hop < 40; ++hop) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(current, error)))
            return current;
        const fs::path target = fs::read_symlink(current, error);
        if (error)
            return current;
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    return path;
}

std::string File_Identity(const fs::path& path)
{
#ifdef _WIN32
    std::error_code error;
    fs::path resolved = fs::weakly_canonical(path, error);
    if (error)
        resolved = fs::absolute(path, error).lexically_normal();
    std::wstring text = resolved.native();
    std::transform(text.begin(), text.end(), text.begin(),
                   [](wchar_t c) { return c < 128 ? wchar_t(std::tolower(int(c))) : c; });
    const std::u8string utf8 = fs::path(text).u8string();
    return "path:" + std::string(utf8.begin(), utf8.end());
#else
    struct stat status;
    if (::stat(path.c_str(), &status) == 0)
        return "file:" + std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
    const fs::path name = Link_Target(path);
    const fs::path folder = name.has_parent_path() ? name.parent_path() : fs::path(".");
    if (::stat(folder.c_str(), &status) == 0)
        return "name:" + std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino) + "/" +
               name.filename().native();
    std::error_code error;
    return "path:" + fs::absolute(name, error).lexically_normal().native();
#endif
}

bool Same_File(const fs::path& a, const fs::path& b)
{
    return File_Identity(a) == File_Identity(b);
}
