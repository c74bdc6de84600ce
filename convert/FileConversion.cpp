/*
 * Turns one picture into a staged map, checks and describes that map once it is in place, and also
 * reports on existing maps or draws their previews. Stage_Picture settles the key, then sends rows
 * to a MapRowWriter, either as they are decoded or from the whole picture in memory; the finished
 * file waits uncommitted in a StagedMap. Finish_Map reads the map back from its path, so it
 * belongs after the commit. File errors leave here as Failure, worded to follow the file name the
 * caller prints. The path functions at the end choose where a map or preview goes.
 */
#include "FileConversion.h"

#include "AlphaKey.h"
#include "ColourCodecs.h"
#include "ColourText.h"
#include "Dither.h"
#include "FileIdentity.h"
#include "KeyColour.h"
#include "MapFile.h"
#include "NumberText.h"
#include "PathText.h"
#include "PictureReader.h"
#include "PreviewPng.h"
#include "ReplacingFile.h"
#include "RowPipeline.h"
#include "WorkingImage.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;

namespace {

// Keeps just the reason of a read error: ConvertRun prints the map's path in front of it, so the
// path here would appear twice.
MapContent Read_Words(const fs::path& map)
{
    try {
        return Read_Map_Content(map);
    } catch (const FileError& error) {
        throw Failure(error.Reason());
    }
}

}  // namespace

PictureSet::PictureSet(const std::vector<fs::path>& files)
{
    // Only pictures: a map given by mistake (a second run over *) fails on
    // its own and protects nothing.
    for (const fs::path& file : files)
        if (Is_Picture_File(file))
            identities_.insert(File_Identity(file));
}

// Expects a string made by File_Identity, as StagedMap::MapIdentity is; a plain path would not
// match what the constructor stored.
bool PictureSet::Contains(const std::string& identity) const
{
    return identities_.count(identity) != 0;
}

namespace {

// The rows of a picture that streams them go straight into its map: one row
// is held, not the picture. put(y, row) takes each once it is complete.
class MapRows : public PixelRows {
public:
    MapRows(std::function<void(long long y, std::uint32_t* row)> put, int width)
        : put_(std::move(put)), row_(std::size_t(width))
    {
    }

    // Returns the same buffer each time, so asking for a row first hands over the one before it. A
    // row must be complete before the next is asked for, and its pointer is not to be used after
    // that.
    std::uint32_t* Row(long long y) override
    {
        Flush();
        pending_ = y;
        return row_.data();
    }

    // Hands the last row asked for to the map.
    void Flush()
    {
        // -1 means no row is waiting. Resetting it after the put keeps a second Flush from writing
        // the same row again.
        if (pending_ >= 0)
            put_(pending_, row_.data());
        pending_ = -1;
    }

private:
    std::function<void(long long, std::uint32_t*)> put_;
    std::vector<std::uint32_t> row_;
    long long pending_ = -1;
};

// An error of the map's file, named by the map; one of the picture's goes on
// to the caller, which names the picture.
[[noreturn]] void Map_Failure(const fs::path& picture, const fs::path& map, const FileError& error)
{
    // A bare throw passes on the exception being handled, so this function may be called only from
    // inside a catch block. In Stage_Picture the outer catch then turns the picture's error into a
    // Failure.
    if (error.Path() == picture)
        throw;
    throw Failure(Path_Text(map) + ": " + error.Reason());
}

}  // namespace

// Stage_Picture calls this right after opening, on the size the file states, so that an oversized
// picture is turned down before its pixels are decoded.
void Refuse_Too_Large(const PictureFile& file)
{
    if (!file.Too_Large())
        return;
    // The form's message, with what the form's dialog leaves out.
    const PictureSize size = file.Stated_Size();
    throw Failure(Too_Large_Text(size.Width, size.Height));
}

// Overwrites key only when the alphas gave at least one transparent pixel; otherwise the usual key
// the caller resolved stands and is the one the note names. Without an alpha channel the pixels
// are not looked at.
std::string Key_From_Picture(const XrgbCanvas& pixels, int width, int height, bool hasAlpha,
                             const KeyChoice& choice, MapKey& key)
{
    const AlphaKeying keying =
        hasAlpha ? Key_From_Alpha(pixels, width, height, choice.AlphaColour) : AlphaKeying{};
    if (keying.Transparent > 0)
        key = keying.Key;
    return Key_Note(keying, key);
}

// The text is appended to the count of transparent pixels in Finish_Map's line, hence the leading
// space or semicolon: "12 transparent from the picture, key ..., 1 opaque pixel moved off it".
// With no usual key, colour 0 is named.
std::string Key_Note(const AlphaKeying& keying, MapKey usualKey)
{
    if (keying.Transparent == 0)
        return "; no transparency in the picture, key " + Cell_Colour_Text(usualKey.value_or(0));
    std::string note = " from the picture, key " + Cell_Colour_Text(keying.Key);
    if (keying.Moved > 0)
        note += ", " + Grouped_Number(keying.Moved) + " opaque pixel" +
                (keying.Moved == 1 ? "" : "s") + " moved off it";
    return note;
}

// Leaves the map's file finished but uncommitted in staged.File, for the caller to commit with its
// group. There are two ways through: a streamed one that returns early, and one that holds the
// whole picture, which also takes over when the streamed key proves wrong.
StagedMap Stage_Picture(const fs::path& picture, const fs::path& mapPath, const MapChoices& choices,
                        const PictureSet& pictures)
{
    const KeyChoice& key = choices.Key;
    const bool dither = choices.Dither, check = choices.Check;
    StagedMap staged;
    staged.Picture = picture;
    staged.Map = mapPath;
    staged.MapIdentity = File_Identity(mapPath);
    try {
        auto file = std::make_unique<PictureFile>(picture, key.FromAlpha);
        Refuse_Too_Large(*file);
        staged.Width = file->Width();
        staged.Height = file->Height();
        const FitSize fitted = choices.Fit ? Fitted_Size(staged.Width, staged.Height, *choices.Fit)
                                           : FitSize{staged.Width, staged.Height};
        // A fit that leaves the size as it is does not count as fitting, so such a picture can
        // still be streamed.
        const bool fitting = fitted.Width != staged.Width || fitted.Height != staged.Height;

        // A colour key, or none, is known before the pixels: a picture whose
        // decoder hands over its rows one by one is written to its map as it
        // is decoded. So is one keyed by its own transparency, where its
        // header tells: with no alphas it keeps the usual key; with alphas,
        // each row is keyed on a key fixed first (see RowAlphaKey), and
        // where that key turns out not to be Key_From_Alpha's the picture is
        // read again and keyed whole. --check keeps the picture to compare
        // the map with; dithering takes the rows from the top down; fitting
        // takes the whole picture.
        const std::optional<bool> alphas =
            key.FromAlpha ? file->Alphas_Before_Decoding() : std::optional<bool>(false);
        const bool streamable =
            !check && !fitting && (dither ? file->Streams_From_The_Top() : file->Streams());
        // alphas is tested here for being known, not for being true: an empty value means the
        // header does not tell, and the picture is then read whole. This test is also what allows
        // *alphas to be read below.
        if (streamable && alphas && (Known_Before_Pixels(key) || key.FromAlpha)) {
            if (pictures.Contains(staged.MapIdentity))
                throw Failure("the map would replace the picture " + Path_Text(mapPath));
            std::optional<RowAlphaKey> keyer;
            if (*alphas)
                keyer.emplace(key.AlphaColour);
            try {
                // No pixels exist yet, so Resolve_Key gets an empty canvas; the condition above
                // keeps out keys that have to be looked up in the picture.
                MapKey mapKey;
                std::string unused;
                if (keyer)
                    mapKey = keyer->Key();
                else
                    Resolve_Key(key, {}, staged.Width, staged.Height, mapKey, unused);
                MapRowWriter writer(mapPath, std::uint16_t(staged.Width),
                                    std::uint16_t(staged.Height), mapKey, picture);
                std::optional<MapDitherer> ditherer;
                if (dither)
                    ditherer.emplace(staged.Width, mapKey);
                const std::optional<KeyColour> keyColour = Key_Colour(key, {}, mapKey);
                // The steps change the row in place and their order matters: keying settles which
                // pixels are transparent before dithering alters colours, and the count sees the
                // row just as it is written. With dithering this runs on the second thread, so the
                // keyer, the writer and staged are left alone until the rows are finished.
                auto put = [&](long long y, std::uint32_t* row) {
                    if (keyer)
                        keyer->Key_Row(row, staged.Width);
                    if (ditherer)
                        ditherer->Dither_Row(row);
                    if (keyColour)
                        staged.OtherColours +=
                            Count_Other_Colours_On_Key(row, staged.Width, *keyColour);
                    writer.Put_Row(int(y), row);
                };
                if (dither) {
                    // Dithered and written on a second thread while the
                    // decoder goes on: dithering costs about what decoding does.
                    RowPipeline rows(staged.Width, put);
                    file->Decode(rows);
                    rows.Finish();
                } else {
                    MapRows rows(put, staged.Width);
                    file->Decode(rows);
                    // The decoder asks for no row after its last one, so without this call that
                    // row would never reach the writer.
                    rows.Flush();
                }
                // When the fixed key differs from the whole picture's, the writer is dropped
                // without Finish: staged.File and the note stay unset, and the code below starts
                // again from a newly opened picture.
                if (!keyer || keyer->Same_As_Whole()) {
                    if (key.FromAlpha)
                        staged.KeyNote =
                            keyer ? Key_Note(keyer->Keying()) : Key_Note(AlphaKeying{}, mapKey);
                    staged.File = writer.Finish();
                    staged.Transparent = writer.Transparent();
                    // Expected stays empty on this path, as --check rules out streaming and
                    // Finish_Map reads it only when checking.
                    return staged;
                }
            } catch (const FileError& error) {
                Map_Failure(picture, mapPath, error);
            }
            file = std::make_unique<PictureFile>(picture, key.FromAlpha);  // to be read whole
        }

        Picture decoded = file->Decode();
        // A view of decoded's memory, not a copy: decoded has to live until pixels is pointed at
        // the fitted picture.
        XrgbCanvas pixels = decoded.Canvas();
        std::string reason;
        MapKey colour;
        // @X,Y names a pixel of the picture as given, before any fitting.
        if (!Resolve_Key(key, pixels, staged.Width, staged.Height, colour, reason))
            throw Failure(reason);
        const std::optional<KeyColour> keyColour = Key_Colour(key, pixels, colour);
        // This may replace colour, so it comes before fitting, dithering and writing, which all
        // have to work with the final key.
        if (key.FromAlpha)
            staged.KeyNote = Key_From_Picture(pixels, staged.Width, staged.Height, decoded.HasAlpha,
                                              key, colour);
        // No map replaces a picture given in the same run, even one not read yet.
        if (pictures.Contains(staged.MapIdentity))
            throw Failure("the map would replace the picture " + Path_Text(mapPath));
        // Declared outside the block because pixels points into it until the last row is written
        // and Expected is built.
        std::vector<std::uint32_t> fittedPixels;
        if (fitting) {
            fittedPixels.resize(std::size_t(fitted.Width) * std::size_t(fitted.Height));
            const XrgbCanvas out{fittedPixels.data(), fitted.Width};
            Fit_Pixels(pixels, staged.Width, staged.Height, out, fitted, choices.Filter, colour);
            decoded = Picture{};  // the decoded copy is no longer needed
            pixels = out;
            // From here on the size is the map's, no longer the picture's. It can change only
            // after Fit_Pixels, which needs the old one, and Finish_Map compares the written
            // header with it.
            staged.Width = fitted.Width;
            staged.Height = fitted.Height;
        }
        if (dither)
            Dither_To_Map_Colours(pixels, staged.Width, staged.Height, colour);
        const auto width = std::uint16_t(staged.Width), height = std::uint16_t(staged.Height);
        try {
            MapRowWriter writer(mapPath, width, height, colour, picture);
            for (int y = 0; y < staged.Height; ++y) {
                // Lines lie wordsPerLine apart, which need not equal the width.
                const std::uint32_t* row = pixels.pixels + y * pixels.wordsPerLine;
                if (keyColour)
                    staged.OtherColours +=
                        Count_Other_Colours_On_Key(row, staged.Width, *keyColour);
                writer.Put_Row(y, row);
            }
            staged.File = writer.Finish();
            staged.Transparent = writer.Transparent();
        } catch (const FileError& error) {
            Map_Failure(picture, mapPath, error);
        }
        // Built from the pixels after keying, fitting and dithering, so it holds what the file
        // should contain, at two bytes a pixel.
        if (check)
            staged.Expected = Map_Pixel_Bytes(pixels, width, height, colour);
    } catch (const FileError& error) {
        throw Failure(error.Reason());
    }
    return staged;
}

// Worded to follow the second picture's name, which ConvertRun::Fail prints first.
std::string Map_Written_Before(const fs::path& map)
{
    return "its map " + Path_Text(map) + " was already written for another picture";
}

std::string Finish_Map(const StagedMap& staged, bool check)
{
    if (check) {
        const MapContent words = Read_Words(staged.Map);
        // The sizes are compared first because std::mismatch below is given no end for the written
        // bytes: equal sizes are what keep it from reading past them.
        if (words.Width != staged.Width || words.Height != staged.Height)
            throw Failure("the written map's header says " + std::to_string(words.Width) + " x " +
                          std::to_string(words.Height) + ", not " + std::to_string(staged.Width) +
                          " x " + std::to_string(staged.Height));
        const std::uint8_t* written = words.PixelBytes.get();
        const auto differs =
            std::mismatch(staged.Expected.begin(), staged.Expected.end(), written).first;
        if (differs != staged.Expected.end()) {
            // Two bytes make a pixel, and pixels run row by row. In a map 512 wide, a difference
            // at byte 2,051 is pixel 1,025, reported as (1, 2).
            const std::size_t at = std::size_t(differs - staged.Expected.begin()) / 2;
            throw Failure("the written map differs at pixel (" +
                          std::to_string(at % std::size_t(staged.Width)) + ", " +
                          std::to_string(at / std::size_t(staged.Width)) + ")");
        }
    }
    return Path_Text(staged.Picture) + " -> " + Path_Text(staged.Map) + " (" +
           std::to_string(staged.Width) + " x " + std::to_string(staged.Height) + ", " +
           Grouped_Number(staged.Transparent) + " transparent" +
           (staged.OtherColours ? "; " + Other_Colours_Text(staged.OtherColours) : "") +
           staged.KeyNote + staged.FramesNote + ")";
}

std::string Show_Map(const fs::path& map)
{
    const MapContent words = Read_Words(map);
    std::size_t transparent = 0, colours = 0;
    std::vector<bool> seen(0x8000);  // by 15-bit colour
    for (std::size_t at = 0; at < words.Count(); ++at) {
        const std::uint16_t pixel = words.Pixel(at);
        transparent += argb1555_is_transparent(pixel);
        // The top bit is masked off, so 0xFC00 and 0x7C00 share one entry and count as one colour,
        // whether or not either is transparent.
        if (!seen[pixel & 0x7FFF]) {
            seen[pixel & 0x7FFF] = true;
            ++colours;
        }
    }
    // The key is worked out from the pixels themselves, so a map without a transparent pixel shows
    // "none", whatever key it was made with.
    const std::optional<std::uint16_t> key = Last_Transparent_Pixel(words);
    return Path_Text(map) + ": " + std::to_string(words.Width) + " x " +
           std::to_string(words.Height) + ", key " +
           (key ? Cell_Colour_Text(argb1555_to_rgb565(*key)) : std::string("none")) + ", " +
           std::to_string(transparent) + " transparent pixel" + (transparent == 1 ? "" : "s") +
           ", " + std::to_string(colours) + " colour" + (colours == 1 ? "" : "s");
}

std::string Preview_Map(const fs::path& map, const fs::path& previewPath, bool force)
{
    const MapContent words = Read_Words(map);
    if (words.Width == 0 || words.Height == 0)
        throw Failure("the map is " + std::to_string(words.Width) + " x " +
                      std::to_string(words.Height) + ": there is no picture to preview");
    // Tested before the existing-file rule, and regardless of force, so that --force cannot
    // overwrite the map being previewed.
    if (Same_File(map, previewPath))
        throw Failure("the preview would replace the map");
    std::error_code error;
    // symlink_status looks at the link itself, so even a link whose target is gone counts as
    // existing and needs --force.
    if (fs::exists(fs::symlink_status(previewPath, error)) && !force)
        throw Failure(Path_Text(previewPath) + " exists; --force replaces it");

    // RGBA: the colour the window shows (low bits zero), see-through where the
    // map pixel is transparent.
    std::vector<std::uint8_t> rgba(words.Count() * 4);
    for (std::size_t at = 0; at < words.Count(); ++at) {
        const std::uint16_t pixel = words.Pixel(at);
        const std::uint32_t shown = expand_rgb565(argb1555_to_rgb565(pixel));
        std::uint8_t* out = rgba.data() + at * 4;
        out[0] = GetRvalue(shown);
        out[1] = GetGvalue(shown);
        out[2] = GetBvalue(shown);
        out[3] = argb1555_is_transparent(pixel) ? 0 : 0xFF;
    }
    const std::vector<std::uint8_t> png = Encode_Rgba_Png(rgba, words.Width, words.Height);
    ReplacingFile file;
    // The chain stops at the first step that fails, so Error() tells of that step, and Commit is
    // reached only after a complete write.
    if (!file.Open(previewPath) || !file.Write(png.data(), png.size()) || !file.Commit())
        throw Failure(Path_Text(previewPath) + ": " + file.Error());
    return Path_Text(map) + " -> " + Path_Text(previewPath);
}

// Ignores case in the name only, so ending has to be given in lower case: "TILE.MAP" ends in
// ".map". A name that is nothing but the ending matches too.
bool Has_Ending(const fs::path& name, const char* ending)
{
    const fs::path::string_type& text = name.native();
    const std::size_t length = std::strlen(ending);
    if (text.size() < length)
        return false;
    for (std::size_t i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned long>(text[text.size() - length + i]);
        // A negative char becomes a huge unsigned value in the cast, so this test turns away every
        // non-ASCII character, narrow or wide, before std::tolower, which is undefined for most
        // values outside unsigned char.
        if (c >= 128 || std::tolower(int(c)) != ending[i])
            return false;
    }
    return true;
}

// A trailing separator or an existing folder decides first, then the ending. With ".map", "out" is
// a folder even if it does not exist yet, while "out.map" is a file unless a folder has that name.
// A failed lookup counts as no folder.
bool Names_A_Folder(const fs::path& output, const char* fileEnding)
{
    const fs::path::string_type& text = output.native();
    if (!text.empty() && (text.back() == '/' || text.back() == fs::path::preferred_separator))
        return true;
    std::error_code error;
    return fs::is_directory(output, error) || !Has_Ending(output, fileEnding);
}

// Only the file name of derived is kept in a folder: "a/tile.map" with "out" gives "out/tile.map".
// So "b/tile.map" lands on the same path, and ConvertRun has to refuse the second. If output is a
// file, each input gets that one path.
fs::path Output_Path(const fs::path& derived, const std::optional<fs::path>& output, bool folder)
{
    if (!output)
        return derived;
    return folder ? *output / derived.filename() : *output;
}

// Removes ".map" in any case and leaves other endings in place: with ".preview.png", "tile.MAP"
// becomes "tile.preview.png" and "tile.dat" becomes "tile.dat.preview.png". The folder part is
// kept.
fs::path Map_Name_Ending(const fs::path& map, const std::string& ending)
{
    fs::path::string_type name = map.native();
    if (Has_Ending(map, ".map"))
        name.resize(name.size() - 4);
    return fs::path(name) += fs::path(ending);
}

fs::path Preview_Name_For(const fs::path& map)
{
    return Map_Name_Ending(map, ".preview.png");
}
