#pragma once
// One file's work for gridmosa-convert. Each returns its line for standard
// output, or throws Failure with the reason.

#include "AlphaKey.h"
#include "Errors.h"
#include "Fitting.h"
#include "KeyChoice.h"
#include "Picture.h"
#include "PictureReader.h"
#include "ReplacingFile.h"
#include "TileGrid.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

// The pictures among the files of one run (told by their content), so that
// no map replaces any of them.
class PictureSet {
public:
    explicit PictureSet(const std::vector<std::filesystem::path>& files);
    // Whether a file of this identity (File_Identity) is among them.
    bool Contains(const std::string& identity) const;

private:
    std::set<std::string> identities_;
};

// A picture's map, written but not yet committed under its name.
struct StagedMap {
    std::filesystem::path Picture;
    std::filesystem::path Map;
    // File_Identity(Map) before the map was written: asked once, since on
    // Wine each look-up of a name not there yet reads the whole folder.
    std::string MapIdentity;
    // Its temporary; none yet for a map made in memory, one of a picture's
    // frames or tiles (Write_Staged_Map starts it).
    std::unique_ptr<ReplacingFile> File;
    int Width = 0, Height = 0;
    std::size_t Transparent = 0;  // pixels the map makes transparent
    // Of them, those whose colour was not the key's own (Count_Other_Colours_On_Key).
    std::size_t OtherColours = 0;
    std::string KeyNote;     // for -k alpha: where the key came from
    std::string FramesNote;  // for --frames: frames of the file not converted
    // The pixel bytes meant: kept for --check, or for a map made in memory
    // the bytes it is to hold.
    std::vector<std::uint8_t> Expected;
};

// How each picture becomes its map.
struct MapChoices {
    KeyChoice Key;
    bool Dither = false;         // error diffusion instead of plain reduction
    bool Check = false;          // keep what the map must hold, for Finish_Map
    std::optional<FitSize> Fit;  // scale larger pictures down to fit this box
    FitFilter Filter = FitFilter::Area;
    // A map for each frame of an animated GIF (--frames), or for each tile of
    // a sheet (--tiles), in place of one for the picture.
    bool Frames = false;
    std::optional<TileGrid> Tiles;
};

// Refuses, with the form's message, a picture larger than the working image.
void Refuse_Too_Large(const PictureFile& file);

// The pixels that the picture's file marks transparent (where hasAlpha: the
// canvas's top bytes are alphas) made the key, for -k alpha: key becomes the
// colour they take. Returns what the result line adds: the key, and the
// opaque pixels moved off it, or that there was none.
std::string Key_From_Picture(const XrgbCanvas& pixels, int width, int height, bool hasAlpha,
                             const KeyChoice& choice, MapKey& key);
// What the result line adds for a picture keyed by its own transparency; with
// none, that it kept usualKey.
std::string Key_Note(const AlphaKeying& keying, MapKey usualKey = {});

// Converts a picture as Load Image then Save ARGB do (fitted first, and
// dithered, where the choices say) and writes its map for mapPath, to be
// committed with ReplacingFile::Commit_All. A map that would be one of the
// run's pictures is refused.
StagedMap Stage_Picture(const std::filesystem::path& picture, const std::filesystem::path& mapPath,
                        const MapChoices& choices, const PictureSet& pictures);

// Why a picture of a run is refused whose map (as named) another picture of
// the run has already written: tile.png and tile.gif both make tile.map.
std::string Map_Written_Before(const std::filesystem::path& map);

// The result line of a committed map, "a.png -> a.map (W x H, N transparent)",
// with -k alpha what the key is and where it came from; with check, it is
// read back first and compared word for word with what was meant.
std::string Finish_Map(const StagedMap& staged, bool check);

// "MAP: W x H, key 0xXXXX (#RRGGBB), N transparent pixels, M colours".
std::string Show_Map(const std::filesystem::path& map);

// Writes the map's preview PNG at previewPath, replacing a file there only with force.
std::string Preview_Map(const std::filesystem::path& map, const std::filesystem::path& previewPath,
                        bool force);

// Whether name ends in ending (".map", lower-case), its ASCII letters in either
// case. The name only: the disk is not asked.
bool Has_Ending(const std::filesystem::path& name, const char* ending);

// Whether -o names a folder: it ends in a separator, is a folder already, or
// its name does not end in fileEnding (".map", or ".png" for previews, in
// either case), which names one file.
bool Names_A_Folder(const std::filesystem::path& output, const char* fileEnding);

// Where a file's output goes: at derived (beside the input) without -o,
// inside the folder output, or at output itself.
std::filesystem::path Output_Path(const std::filesystem::path& derived,
                                  const std::optional<std::filesystem::path>& output, bool folder);

// map's name without its ".map", followed by ending: "tile.map" and
// "_000.map" give "tile_000.map".
std::filesystem::path Map_Name_Ending(const std::filesystem::path& map, const std::string& ending);

// "tile.map" gives "tile.preview.png".
std::filesystem::path Preview_Name_For(const std::filesystem::path& map);
