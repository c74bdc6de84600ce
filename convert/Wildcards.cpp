/*
 * Replaces wildcard names in an argument list by the files found on disk, keeping the arguments'
 * order. A single pass carries two states, whether options have ended and whether an option's
 * value comes next, and only what is neither option nor value goes to the directory search.
 */
#include "Wildcards.h"

#include "LongPath.h"
#include "PathText.h"

#include <algorithm>
#include <filesystem>

#include <windows.h>

namespace {

// Options whose value is the next argument.
bool Takes_A_Value(const std::string& option)
{
    // Only the exact spelling counts: after "--key=x" the next argument is still taken as a name.
    return option == "-k" || option == "-o" || option == "--key" || option == "--output" ||
           option == "--files-from";
}

bool Has_Wildcard(const std::filesystem::path& name)
{
    return name.filename().native().find_first_of(L"*?") != std::wstring::npos;
}

std::vector<std::filesystem::path> Matches(const std::filesystem::path& pattern)
{
    std::vector<std::filesystem::path> files;
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileExW(Long_Path(pattern).c_str(), FindExInfoBasic, &found,
                                           FindExSearchNameMatch, nullptr, 0);
    // A search that fails for whatever reason gives an empty list, which the caller reports as
    // unmatched.
    if (search == INVALID_HANDLE_VALUE)
        return files;
    do {
        // cFileName holds no folder, so the pattern's own is put before it, as typed and not in
        // Long_Path's form.
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            files.push_back(pattern.parent_path() / found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
        return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_LESS_THAN;
    });
    return files;
}

}  // namespace

std::vector<std::string> Expand_Wildcards(const std::vector<std::string>& arguments,
                                          std::vector<std::string>& unmatched)
{
    std::vector<std::string> expanded;
    bool optionsEnded = false, valueNext = false;
    for (const std::string& argument : arguments) {
        const bool option = !optionsEnded && argument.size() > 1 && argument[0] == '-';
        const bool name = !option && !valueNext;
        valueNext = option && Takes_A_Value(argument);
        // Updated after option is worked out: "--" itself passes as an option, while a later
        // "-*.png" is a name and is expanded.
        optionsEnded = optionsEnded || argument == "--";
        const std::filesystem::path path = Path_From_Argument(argument);
        if (!name || !Has_Wildcard(path)) {
            expanded.push_back(argument);
            continue;
        }
        const std::vector<std::filesystem::path> files = Matches(path);
        if (files.empty())
            unmatched.push_back(argument);
        for (const std::filesystem::path& file : files) {
            // u8string may hold char8_t, so its bytes are copied one by one into a plain string.
            const std::u8string text = file.u8string();
            expanded.emplace_back(text.begin(), text.end());
        }
    }
    return expanded;
}
