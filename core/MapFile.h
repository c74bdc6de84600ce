#pragma once
// The map file: little-endian 16-bit words, width W, height H, then W x H
// ARGB1555 pixels row by row from the top (pixel (x, y) is word 2 + y*W + x).
// Nothing else: no signature, padding or trailer.

#include "ImageTransfer.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>

// A map that could not be written or read; the message names the file and why.
class MapFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes the cells PixArray[0..width-1][0..height-1] encoded against TranspColor.
// The file appears complete or not at all: the words go to a temporary file in
// the same folder, which replaces path only once all of it is written; on any
// failure an earlier file at path is untouched and no temporary is left.
void Write_Map(const std::filesystem::path& path, std::uint16_t width, std::uint16_t height);

// Called with W and H once the map has been checked and read, before any cell
// changes; returns where to paint the expansion of every stored cell, or a
// canvas with no pixels to paint nothing.
using MapHeaderHandler = std::function<XrgbCanvas(std::uint16_t width, std::uint16_t height)>;

// Reads a map into PixArray[0..W-1][0..H-1]; the last transparent pixel in file
// order sets TranspColor. A file shorter than its header, a side above
// MaxImageSide or fewer pixels than the header promises is refused with
// MapFileError before anything changes. Bytes after the last pixel are ignored.
// A read that fails after those checks (a device error, or the file cut short
// while it is read) throws after storing the rows read so far; the key is then
// unchanged.
void Read_Map(const std::filesystem::path& path, const MapHeaderHandler& onHeader);
