#pragma once
// A picture made into several maps: each frame of an animated GIF as a viewer
// shows it (--frames), or each tile of a sprite sheet (--tiles). The picture
// is decoded whole and every map made in memory before any is written, so that
// a picture refused halfway leaves no maps of it behind.

#include "FileConversion.h"

#include <filesystem>
#include <string>
#include <vector>

// The most maps one picture makes: its frames or its tiles.
constexpr int MaxPieces = 10'000;

// Whether the choices make a picture into several maps.
inline bool Makes_Pieces(const MapChoices& choices)
{
    return choices.Frames || choices.Tiles.has_value();
}

// Each map of the picture, in order (frame by frame; tile by tile, row by
// row), named from mapPath: "anim.map" gives "anim_000.map", "anim_001.map",
// ...; "sheet.map" gives "sheet_r0_c0.map", "sheet_r0_c1.map", ... (numbers
// from 0, as wide as the largest). One key serves them all: a colour, the
// pixel @X,Y of the first frame or of the sheet, or with -k alpha one that no
// opaque pixel of any of them has. Each is fitted and dithered on its own.
// None has its file yet (see Write_Staged_Map). Throws Failure.
std::vector<StagedMap> Stage_Pieces(const std::filesystem::path& picture,
                                    const std::filesystem::path& mapPath, const MapChoices& choices,
                                    const PictureSet& pictures);

// The picture's map as Stage_Picture stages it, or with --frames or --tiles
// its maps as Stage_Pieces makes them: what the converter and the page's
// batches both do with each picture.
std::vector<StagedMap> Stage_Maps(const std::filesystem::path& picture,
                                  const std::filesystem::path& mapPath, const MapChoices& choices,
                                  const PictureSet& pictures);

// Starts the file of a map made in memory and writes it, to be committed as a
// staged map is; false where it cannot (staged.File->Error() says why).
bool Write_Staged_Map(StagedMap& staged);
