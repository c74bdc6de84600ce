#pragma once
// Structure checks of picture files, made on their bytes before a decoder sees
// them: a picture whose data ends early must be refused, not decoded with rows
// that the file does not hold. No Qt here, so that a fuzzer can drive it alone.

#include <cstddef>
#include <cstdint>
#include <functional>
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
    // The check needs the whole file, and was given only its start.
    bool NeedsWholeFile = false;
};

// Uncompressed BMPs are checked against the length their header gives, which
// their first bytes tell; RLE ones for an end-of-bitmap code inside the file,
// for which data must hold the whole file. data holds the first available of
// the file's fileSize bytes.
PictureCheck Check_Bmp(const std::uint8_t* data, std::size_t available, std::uint64_t fileSize);

// The first frame must hold all its pixels: its data blocks end inside the
// file and its compressed codes give at least width x height pixels.
PictureCheck Check_Gif(const std::uint8_t* data, std::size_t size);

// Every chunk up to IEND must lie inside the file; bytes after IEND are ignored.
PictureCheck Check_Png(const std::uint8_t* data, std::size_t size);

// Reads count bytes at offset of a file into out; false when they are not all there.
using ReadAt = std::function<bool(std::uint64_t offset, std::uint8_t* out, std::size_t count)>;

// Check_Png on a file of size bytes read through read: only the chunks'
// headers are read, not their data.
PictureCheck Check_Png_Chunks(const ReadAt& read, std::uint64_t size);

// Runs the check of the kind the bytes sniff as; others pass unchecked. GIF
// and PNG need the whole file: given less, NeedsWholeFile is set (a PNG is
// better checked with Check_Png_Chunks).
PictureCheck Check_Picture(const std::uint8_t* data, std::size_t available, std::uint64_t fileSize);
