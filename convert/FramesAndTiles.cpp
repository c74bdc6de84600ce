/*
 * Makes one picture into many maps held in memory, and later writes each of them out. Stage_Pieces
 * brings frames and tiles to one form, a block of equal-sized pieces with a list of names in the
 * same order, and a single loop then fits, dithers and packs each piece. The key is settled before
 * that loop, from the picture at its given size. Stage_Maps chooses between this path and
 * Stage_Picture; the maps made here must pass through Write_Staged_Map before they can be
 * committed.
 */
#include "FramesAndTiles.h"

#include "Dither.h"
#include "FileIdentity.h"
#include "MapFile.h"
#include "PathText.h"
#include "PictureReader.h"

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>

namespace fs = std::filesystem;

namespace {

// The digits of the largest of count numbers from 0, at least minimum.
int Digits_For(int count, int minimum)
{
    // The largest number is count - 1: 10 pieces end at 9 and need one digit, 11 end at 10 and
    // need two. With a minimum of 3, 1000 frames still take three digits and 1001 take four.
    int digits = 1;
    for (int largest = std::max(count - 1, 0); largest >= 10; largest /= 10)
        ++digits;
    return std::max(digits, minimum);
}

// Appends number to name, with zeros before it to make digits.
void Append_Padded(std::string& name, int number, int digits)
{
    // 7 with three digits is appended as "007". A number already wider than digits is appended
    // whole, since the count of zeros is held at 0 or more.
    const std::string text = std::to_string(number);
    name.append(std::size_t(std::max(0, digits - int(text.size()))), '0');
    name.append(text);
}

// The sheet's tiles, row by row, each copied out of it.
PictureFrames Cut_Tiles(const Picture& sheet, const TileGrid& grid, int columns, int rows)
{
    PictureFrames tiles;
    tiles.Width = grid.Width;
    tiles.Height = grid.Height;
    // Fits an int because Stage_Pieces has already held the product to MaxPieces.
    tiles.Count = columns * rows;
    tiles.HasAlpha = sheet.HasAlpha;
    const std::size_t tileWords = std::size_t(grid.Width) * std::size_t(grid.Height);
    tiles.Pixels.reset(static_cast<std::uint32_t*>(std::malloc(tileWords * tiles.Count * 4)));
    if (!tiles.Pixels)
        throw std::bad_alloc();
    std::uint32_t* out = tiles.Pixels.get();
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            // The margin comes once, the spacing after each tile: with margin 1, width 16 and
            // spacing 2, column 2 starts at x = 1 + 2 * 18 = 37.
            const int x = grid.Margin + column * (grid.Width + grid.Spacing),
                      top = grid.Margin + row * (grid.Height + grid.Spacing);
            // Copies row by row, since a tile's rows lie sheet.Width words apart in the sheet but
            // grid.Width apart in the block. out runs on from tile to tile, so the tiles end up in
            // the order of the names.
            for (int y = top; y < top + grid.Height; ++y, out += grid.Width)
                std::copy_n(sheet.Pixels.get() + std::size_t(y) * std::size_t(sheet.Width) + x,
                            grid.Width, out);
        }
    return tiles;
}

}  // namespace

std::vector<StagedMap> Stage_Pieces(const fs::path& picture, const fs::path& mapPath,
                                    const MapChoices& choices, const PictureSet& pictures)
{
    const KeyChoice& key = choices.Key;
    std::vector<StagedMap> staged;
    try {
        PictureFile file(picture, key.FromAlpha);
        Refuse_Too_Large(file);
        int width = file.Width(), height = file.Height();
        std::string reason, keyNote;
        MapKey colour;
        std::optional<KeyColour> keyColour;
        // The pieces one after the other, each width x height, in one block
        // of count * height rows; @X,Y is a pixel of the first frame or of
        // the sheet, as given.
        PictureFrames pieces;
        std::vector<fs::path> names;
        if (choices.Tiles) {
            const TileGrid& grid = *choices.Tiles;
            int columns = 0, rows = 0;
            if (!Tiles_In_Sheet(grid, width, height, columns, rows, reason))
                throw Failure(reason);
            // Multiplied as long long, since the product of two ints may not fit an int. Asked
            // before Decode, so that a grid of too many tiles is refused without decoding the
            // sheet.
            if ((long long)columns * rows > MaxPieces)
                throw Failure("it holds " + std::to_string((long long)columns * rows) +
                              " tiles, more than " + std::to_string(MaxPieces));
            const Picture sheet = file.Decode();
            // The key is resolved on the whole sheet, before the cut: @X,Y counts from the sheet's
            // corner, and in the tiles' block the same numbers would reach another pixel.
            if (!Resolve_Key(key, sheet.Canvas(), width, height, colour, reason))
                throw Failure(reason);
            keyColour = Key_Colour(key, sheet.Canvas(), colour);
            pieces = Cut_Tiles(sheet, grid, columns, rows);
            const int rowDigits = Digits_For(rows, 1), columnDigits = Digits_For(columns, 1);
            // Row by row, as Cut_Tiles lays the tiles out: names and pieces are matched by index
            // alone. With 12 columns and 3 rows, the first name ends in "_r0_c00.map".
            for (int row = 0; row < rows; ++row)
                for (int column = 0; column < columns; ++column) {
                    std::string suffix = "_r";
                    Append_Padded(suffix, row, rowDigits);
                    suffix.append("_c");
                    Append_Padded(suffix, column, columnDigits);
                    names.push_back(Map_Name_Ending(mapPath, suffix + ".map"));
                }
        } else {
            pieces = file.Decode_Frames();
            if (pieces.Count > MaxPieces)
                throw Failure("it has " + std::to_string(pieces.Count) + " frames, more than " +
                              std::to_string(MaxPieces));
            if (!Resolve_Key(key, pieces.Frame(0), width, height, colour, reason))
                throw Failure(reason);
            keyColour = Key_Colour(key, pieces.Frame(0), colour);
            const int digits = Digits_For(pieces.Count, 3);
            for (int i = 0; i < pieces.Count; ++i) {
                std::string suffix = "_";
                Append_Padded(suffix, i, digits);
                names.push_back(Map_Name_Ending(mapPath, suffix + ".map"));
            }
        }
        // From here on the size is that of one piece; for tiles it was the sheet's until now.
        width = pieces.Width;
        height = pieces.Height;
        // One key for them all: with -k alpha, none of their opaque pixels has it.
        if (key.FromAlpha)
            keyNote = Key_From_Picture(pieces.Canvas(), width, pieces.Count * height,
                                       pieces.HasAlpha, key, colour);

        const FitSize fitted =
            choices.Fit ? Fitted_Size(width, height, *choices.Fit) : FitSize{width, height};
        // One buffer serves all the pieces in turn, which works because Map_Pixel_Bytes has put a
        // piece's result in Expected before the next overwrites it. Empty means that the pieces
        // keep their size.
        std::vector<std::uint32_t> fittedPixels(fitted.Width != width || fitted.Height != height
                                                    ? std::size_t(fitted.Width) *
                                                          std::size_t(fitted.Height)
                                                    : 0);
        for (int i = 0; i < pieces.Count; ++i) {
            StagedMap map;
            map.Picture = picture;
            map.Map = names[std::size_t(i)];
            map.MapIdentity = File_Identity(map.Map);
            if (pictures.Contains(map.MapIdentity))
                throw Failure("the map would replace the picture " + Path_Text(map.Map));
            XrgbCanvas pixels = pieces.Frame(i);
            if (!fittedPixels.empty()) {
                const XrgbCanvas out{fittedPixels.data(), fitted.Width};
                Fit_Pixels(pixels, width, height, out, fitted, choices.Filter, colour);
                pixels = out;
            }
            if (choices.Dither)
                Dither_To_Map_Colours(pixels, fitted.Width, fitted.Height, colour);
            map.Width = fitted.Width;
            map.Height = fitted.Height;
            map.KeyNote = keyNote;
            if (pieces.FramesNotRead)
                map.FramesNote = "; the other frames of this animated PNG were not converted";
            // Counted after fitting and dithering, on the pixels that the map is made from. There
            // is no keyColour without a key or with -k alpha, and the count then stays 0.
            if (keyColour)
                for (int y = 0; y < map.Height; ++y)
                    map.OtherColours += Count_Other_Colours_On_Key(
                        pixels.pixels + y * pixels.wordsPerLine, map.Width, *keyColour);
            map.Expected = Map_Pixel_Bytes(pixels, std::uint16_t(map.Width),
                                           std::uint16_t(map.Height), colour);
            // Each pixel two bytes, little-endian: the high byte's top bit is alpha.
            for (std::size_t at = 1; at < map.Expected.size(); at += 2)
                map.Transparent += (map.Expected[at] & 0x80) == 0;
            staged.push_back(std::move(map));
        }
    } catch (const FileError& error) {
        throw Failure(error.Reason());
    }
    return staged;
}

// A map from Stage_Picture comes with its temporary, while pieces come with File null and still
// need Write_Staged_Map.
std::vector<StagedMap> Stage_Maps(const fs::path& picture, const fs::path& mapPath,
                                  const MapChoices& choices, const PictureSet& pictures)
{
    if (Makes_Pieces(choices))
        return Stage_Pieces(picture, mapPath, choices, pictures);
    std::vector<StagedMap> staged;
    staged.push_back(Stage_Picture(picture, mapPath, choices, pictures));
    return staged;
}

bool Write_Staged_Map(StagedMap& staged)
{
    staged.File = std::make_unique<ReplacingFile>();
    // Width, then height, each two bytes with the low one first: a width of 300 (0x012C) is
    // written as 2C 01. The pixel bytes follow directly.
    const std::uint8_t header[4] = {std::uint8_t(staged.Width), std::uint8_t(staged.Width >> 8),
                                    std::uint8_t(staged.Height), std::uint8_t(staged.Height >> 8)};
    // Stops at the first step that fails, so Error() is about that step. Committing is left to the
    // caller.
    return staged.File->Open(staged.Map) && staged.File->Write(header, sizeof header) &&
           staged.File->Write(staged.Expected.data(), staged.Expected.size());
}
