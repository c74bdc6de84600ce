#pragma once
// Numbers as people read them in messages.

#include <cstddef>
#include <string>

// 9950 as "9,950": thousands set apart by commas, whatever the locale.
inline std::string Grouped_Number(std::size_t number)
{
    const std::string digits = std::to_string(number);
    std::string grouped;
    for (std::size_t at = 0; at < digits.size(); ++at) {
        if (at > 0 && (digits.size() - at) % 3 == 0)
            grouped += ',';
        grouped += digits[at];
    }
    return grouped;
}

// "1 byte", "6 bytes": a count with its noun, singular for one.
inline std::string Counted(std::size_t number, const char* noun)
{
    return std::to_string(number) + " " + noun + (number == 1 ? "" : "s");
}
