#pragma once
// Structure checks of picture files, made on their bytes before a decoder sees
// them: a picture whose data ends early must be refused, not decoded with rows
// that the file does not hold. No Qt here, so that a fuzzer can drive it alone.

#include <cstddef>
#include <cstdint>
#include <string>

enum class PictureKind { Unknown, Bmp, Gif, Jpeg, Png };

// The kind of picture the bytes start like, whatever the file is called.
PictureKind Sniff_Picture(const std::uint8_t* data, std::size_t size);

struct PictureCheck {
    bool Whole = true;   // false: Reason says why the picture cannot be decoded whole
    std::string Reason;  // "its data ends early", ...
    // The size the header states, or -1 where the check does not read it.
    long long Width = -1;
    long long Height = -1;
    // A PNG colour-key chunk (tRNS of a grayscale or truecolour picture) to leave
    // out before decoding, so that every pixel keeps its stored colour; length 0
    // when there is none.
    std::size_t DropOffset = 0;
    std::size_t DropLength = 0;
};

// Uncompressed BMPs are checked against the length their header gives, RLE
// ones for an end-of-bitmap code inside the file.
PictureCheck Check_Bmp(const std::uint8_t* data, std::size_t size);

// The first frame must hold all its pixels: its data blocks end inside the
// file and its compressed codes give at least width x height pixels.
PictureCheck Check_Gif(const std::uint8_t* data, std::size_t size);

// Every chunk up to IEND must lie inside the file; bytes after IEND are ignored.
PictureCheck Check_Png(const std::uint8_t* data, std::size_t size);

// Runs the check of the kind the bytes sniff as; others pass unchecked.
PictureCheck Check_Picture(const std::uint8_t* data, std::size_t size);
