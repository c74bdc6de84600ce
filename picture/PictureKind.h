#pragma once
// The four kinds of picture that are read, told by their first bytes alone.

#include <cstddef>
#include <cstdint>

enum class PictureKind { Unknown, Bmp, Gif, Jpeg, Png };

// Enough of a file's start to tell its kind.
inline constexpr std::size_t KindBytes = 8;

PictureKind Sniff_Picture(const std::uint8_t* data, std::size_t size);
