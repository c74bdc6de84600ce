#pragma once
// Map files that no reader may take, each with the reason it must give: for
// the map reader's tests and the window's.

#include <cstdint>
#include <vector>

struct RefusedMap {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* reason;
};

inline const std::vector<RefusedMap>& Refused_Maps()
{
    static const std::vector<RefusedMap> maps = {
        {"empty", {}, "0 bytes, shorter than the 4-byte header"},
        {"one byte", {0x01}, "holds 1 byte, shorter than the 4-byte header"},
        {"three bytes", {0x01, 0x00, 0x01}, "3 bytes, shorter than the 4-byte header"},
        {"truncated pixels",
         {0x02, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00},
         "7 bytes, but a 2 x 1 map needs 8"},
        {"too wide", {0x70, 0x17, 0x0A, 0x00}, "6000 x 10 exceeds 5000 x 5000"},
        {"too high", {0x0A, 0x00, 0x89, 0x13}, "10 x 5001 exceeds 5000 x 5000"},
        {"largest header, no pixels", {0xFF, 0xFF, 0xFF, 0xFF}, "65535 x 65535 exceeds"},
    };
    return maps;
}
