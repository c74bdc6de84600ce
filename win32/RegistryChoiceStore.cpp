/*
 * Stores named texts as values of one registry key, turning the callers' UTF-8 into the registry's
 * UTF-16 and back; a value that cannot be read comes back as none.
 */
#include "RegistryChoiceStore.h"

#include "Text.h"

#include <cstring>
#include <cwchar>

#include <windows.h>

namespace {

constexpr wchar_t SettingsKey[] = L"Software\\Gridmosa";

}  // namespace

std::optional<std::string> RegistryChoiceStore::Read(const std::string& name) const
{
    // Text; or a number, as an older window kept its switches.
    DWORD type = 0, size = 0;
    const std::wstring value = Wide(name);
    if (RegGetValueW(HKEY_CURRENT_USER, SettingsKey, value.c_str(),
                     RRF_RT_REG_SZ | RRF_RT_REG_DWORD, &type, nullptr, &size) != ERROR_SUCCESS ||
        size > 4096)
        return std::nullopt;
    // The first call gave the size in bytes. One character more leaves room for a terminator, and
    // holds a number too: 4 / 2 + 1 = 3 characters, 6 bytes for a DWORD's 4.
    std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
    if (RegGetValueW(HKEY_CURRENT_USER, SettingsKey, value.c_str(),
                     RRF_RT_REG_SZ | RRF_RT_REG_DWORD, &type, text.data(), &size) != ERROR_SUCCESS)
        return std::nullopt;
    if (type == REG_DWORD) {
        DWORD number = 0;
        std::memcpy(&number, text.data(), sizeof number);
        return std::to_string(number);
    }
    // The text ends at its first null; the rest of the buffer is padding.
    text.resize(wcsnlen(text.c_str(), text.size()));
    return Utf8(text);
}

void RegistryChoiceStore::Write(const std::string& name, const std::string& text)
{
    const std::wstring value = Wide(text);
    // The size is in bytes and counts the terminator: "abc" takes (3 + 1) * 2 = 8.
    RegSetKeyValueW(HKEY_CURRENT_USER, SettingsKey, Wide(name).c_str(), REG_SZ, value.c_str(),
                    DWORD((value.size() + 1) * sizeof(wchar_t)));
}
