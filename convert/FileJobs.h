#pragma once
// One file's work for gridmosa-convert. Each returns its line for standard
// output, or throws JobFailure with the reason.

#include "KeyChoice.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

class JobFailure : public std::runtime_error {
public:
    explicit JobFailure(const QString& reason) : std::runtime_error(reason.toStdString()), Reason(reason) {}
    QString Reason;
};

// Converts a picture as Load Image then Save ARGB do and writes its map at
// mapPath; with check, reads the map back and compares it word for word.
// A map that would be one of pictures is refused.
QString Convert_Picture(const QString& picture, const QString& mapPath, const KeyChoice& key, bool check,
                        const QStringList& pictures);

// "MAP: W x H, key 0xXXXX (#RRGGBB), N transparent pixels".
QString Show_Map(const QString& map);

// Writes the map's preview PNG at previewPath, replacing a file there only with force.
QString Preview_Map(const QString& map, const QString& previewPath, bool force);

// Where a file's output goes: at derived (beside the input), at output for one
// file (or inside it, when it is a folder), or inside the folder output for several.
QString Output_Path(const QString& derived, const std::optional<QString>& output, bool several);

// "tile.map" gives "tile.preview.png".
QString Preview_Name_For(const QString& map);
