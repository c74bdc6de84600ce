#include "FileIdentity.h"

#include "LongPath.h"

#include <cstdint>
#include <optional>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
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

#ifdef _WIN32

namespace {

// The volume and file index of an existing file or folder: the file as
// Windows knows it, whatever the case of its name or which hard link names it.
// With FILE_FLAG_OPEN_REPARSE_POINT among flags, a link itself (link then
// says whether it is one); absent says whether nothing has the name at all.
std::optional<std::string> Windows_File_Index(const fs::path& path, DWORD flags = 0,
                                              bool* absent = nullptr, bool* link = nullptr)
{
    // No access asked for: a file that another program holds without sharing
    // still tells its index.
    const HANDLE handle = CreateFileW(
        Long_Path(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        if (absent)
            *absent = GetLastError() == ERROR_FILE_NOT_FOUND;
        return std::nullopt;
    }
    BY_HANDLE_FILE_INFORMATION information;
    const bool known = GetFileInformationByHandle(handle, &information);
    CloseHandle(handle);
    if (!known)
        return std::nullopt;
    if (link)
        *link = (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    return std::to_string(information.dwVolumeSerialNumber) + ":" +
           std::to_string((std::uint64_t(information.nFileIndexHigh) << 32) |
                          information.nFileIndexLow);
}

// A name as Windows compares names: without the dots and spaces it drops at
// the end, in upper case.
std::string Compared_Name(std::wstring name)
{
    while (!name.empty() && (name.back() == L'.' || name.back() == L' '))
        name.pop_back();
    if (!name.empty()) {
        std::wstring upper(name.size(), L'\0');
        if (LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, name.c_str(), int(name.size()),
                          upper.data(), int(upper.size()), nullptr, nullptr, 0) == int(name.size()))
            name = upper;
    }
    const std::u8string text = fs::path(name).u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace

std::string File_Identity(const fs::path& path)
{
    // The name itself first, a link not followed: a plain file is known at
    // once, and a name with nothing behind it (a map still to come) costs one
    // look-up, which Wine makes by reading the whole folder.
    bool absent = false, link = false;
    if (const std::optional<std::string> index =
            Windows_File_Index(path, FILE_FLAG_OPEN_REPARSE_POINT, &absent, &link);
        index && !link)
        return "file:" + *index;
    if (!absent)
        if (const std::optional<std::string> index = Windows_File_Index(path))
            return "file:" + *index;
    const fs::path name = absent ? path : Link_Target(path);
    const fs::path folder = name.has_parent_path() ? name.parent_path() : fs::path(L".");
    if (const std::optional<std::string> index = Windows_File_Index(folder))
        return "name:" + *index + "/" + Compared_Name(name.filename().native());
    std::error_code error;
    return "path:" + Compared_Name(fs::absolute(name, error).lexically_normal().native());
}

#else

std::string File_Identity(const fs::path& path)
{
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
}

#endif

bool Same_File(const fs::path& a, const fs::path& b)
{
    return File_Identity(a) == File_Identity(b);
}
