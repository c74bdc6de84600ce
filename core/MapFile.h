#pragma once
// The map file: little-endian 16-bit words, width W, height H, then W x H
// ARGB1555 pixels row by row from the top (pixel (x, y) is word 2 + y*W + x).
// Nothing else: no signature, padding or trailer.

#include "Errors.h"
#include "ImageTransfer.h"
#include "MapRowEncoder.h"
#include "ReplacingFile.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// A map that cannot be written or read is a FileError (Errors.h), whose
// message names the file and the reason.

// MapKey, the colour whose cells a map makes transparent, comes with the
// row encoder (MapRowEncoder.h).

// A little-endian 16-bit word of a map file: the low byte first.
inline std::uint16_t Map_Word(const std::uint8_t* bytes)
{
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

// A map file's contents, checked: width, height and the pixels in file order.
struct MapContent {
    std::uint16_t Width = 0;
    std::uint16_t Height = 0;
    std::unique_ptr<std::uint8_t[]> PixelBytes;  // as the file holds them, 2 a pixel

    std::size_t Count() const { return std::size_t(Width) * Height; }
    // Pixel i in file order (row by row from the top), ARGB1555.
    std::uint16_t Pixel(std::size_t i) const { return Map_Word(PixelBytes.get() + i * 2); }
};

// Reads a whole map and checks it; throws FileError when it is not a whole
// map (see Read_Map). Changes nothing.
MapContent Read_Map_Content(const std::filesystem::path& path);

// The last transparent pixel in file order, whose colour Load ARGB takes as the
// key; nullopt when none is transparent.
std::optional<std::uint16_t> Last_Transparent_Pixel(const MapContent& map);

// How many of the map's pixels are transparent (alpha clear).
std::size_t Transparent_Pixel_Count(const MapContent& map);

// Writes the cells PixArray[0..width-1][0..height-1] encoded against TranspColor.
// The file appears complete or not at all, and on the disk before this returns:
// see ReplacingFile. A path that is a symbolic link is followed and the link
// kept (a dangling one gets its target made); only a regular file is replaced,
// keeping its owner and permission bits. A map that would replace picture (the
// same file, however it is named) is refused. On any failure FileError is
// thrown and no temporary is left; an earlier file at path is untouched, except
// when only the folder's flush after the rename failed: the new map then has
// the name, which a power cut may still take back.
void Write_Map(const std::filesystem::path& path, std::uint16_t width, std::uint16_t height,
               const std::filesystem::path& picture = {});

// Write_Map up to its commit: the map is written to its temporary, which takes
// the map's name when the caller commits it (see ReplacingFile::Commit_All), or
// is discarded with the returned file. Throws FileError as Write_Map does.
std::unique_ptr<ReplacingFile> Stage_Map(const std::filesystem::path& path, std::uint16_t width,
                                         std::uint16_t height,
                                         const std::filesystem::path& picture = {});

// Stage_Map for the cells that a picture's rows pack to (as Pack_Xrgb_Image
// packs them), against key, written as the rows come (a picture decoded row by
// row need not be held whole): the same checks and the same file. Rows come in
// one direction, top-down or bottom-up, each once.
class MapRowWriter {
public:
    // Checks the size and the name and starts the temporary; throws FileError.
    MapRowWriter(const std::filesystem::path& path, std::uint16_t width, std::uint16_t height,
                 MapKey key, const std::filesystem::path& picture = {});
    ~MapRowWriter();
    MapRowWriter(const MapRowWriter&) = delete;
    MapRowWriter& operator=(const MapRowWriter&) = delete;

    // Encodes row y's width pixels (XRGB words, as Pack_Xrgb_Image packs them).
    void Put_Row(int y, const std::uint32_t* pixels);

    // The map, once every row has been put, to be committed as Stage_Map's
    // is (or discarded with it). Throws FileError when a write failed.
    std::unique_ptr<ReplacingFile> Finish();

    // The transparent pixels among those written so far.
    std::size_t Transparent() const { return transparent_; }

private:
    void Write_Block();  // the rows of the current block, at their place in the file

    std::filesystem::path path_;
    std::uint16_t width_, height_;
    MapKey key_;
    std::unique_ptr<ReplacingFile> file_;
    std::vector<std::uint8_t> block_;  // encoded rows of one block
    int blockIndex_ = -1;
    std::size_t rowsPut_ = 0;
    std::size_t transparent_ = 0;
    bool failed_ = false;
};

// Map_Pixel_Bytes for the cells that the canvas's pixels pack to, against key.
std::vector<std::uint8_t> Map_Pixel_Bytes(const XrgbCanvas& pixels, std::uint16_t width,
                                          std::uint16_t height, MapKey key);

// Called with W and H once the whole map has been read, before any cell
// changes; returns where to paint the expansion of every stored cell, or a
// canvas with no pixels to paint nothing.
using MapHeaderHandler = std::function<XrgbCanvas(std::uint16_t width, std::uint16_t height)>;

// Reads a map into PixArray[0..W-1][0..H-1]; the last transparent pixel in file
// order sets TranspColor. The map changes everything or nothing: a name that is
// not a regular file, a file shorter than its header, a side above MaxImageSide,
// fewer pixels than the header promises, or a read that fails or finds the file
// cut short is refused with FileError before anything changes (onHeader is
// not called). Bytes after the last pixel are ignored. Returns how many
// pixels the map holds transparent: cells of the key's colour may be more,
// where the map holds some of them opaque.
std::size_t Read_Map(const std::filesystem::path& path, const MapHeaderHandler& onHeader);

// A test seam, never set by the programs: called once a map's size has been checked and before its
// pixels are read, so that a test can change the file in between. Empty to remove.
void Set_Map_Read_Hook(std::function<void()> hook);
