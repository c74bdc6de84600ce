#pragma once
// One file's work for gridmosa-convert. Each returns its line for standard
// output, or throws JobFailure with the reason.

#include "KeyChoice.h"

#include <QImage>
#include <QString>
#include <QSet>
#include <QStringList>

#include "ReplacingFile.h"

#include <cstdint>
#include <memory>
#include <vector>

#include <optional>
#include <stdexcept>

class JobFailure : public std::runtime_error {
public:
    explicit JobFailure(const QString& reason)
        : std::runtime_error(reason.toStdString()), Reason(reason)
    {
    }
    QString Reason;
};

// The pictures of one run, so that no map replaces any of them.
class PictureSet {
public:
    explicit PictureSet(const QStringList& pictures);
    bool Contains(const QString& path) const;

private:
    static QString Identity(const QString& path);
    QSet<QString> identities_;
};

// A picture's map, written but not yet committed under its name.
struct StagedMap {
    QString Picture;
    QString Map;
    std::unique_ptr<ReplacingFile> File;
    int Width = 0, Height = 0;
    std::vector<std::uint8_t> Expected;  // the pixel bytes meant, kept for --check
    QImage Decoded;  // the picture; its holder frees it, best while the map is flushed
};

// Converts a picture as Load Image then Save ARGB do and writes its map for
// mapPath, to be committed with ReplacingFile::Commit_All. A map that would
// be one of the run's pictures is refused.
StagedMap Stage_Picture(const QString& picture, const QString& mapPath, const KeyChoice& key,
                        bool check, const PictureSet& pictures);

// The result line of a committed map; with check, it is read back first and
// compared word for word with what was meant.
QString Finish_Map(const StagedMap& staged, bool check);

// "MAP: W x H, key 0xXXXX (#RRGGBB), N transparent pixels".
QString Show_Map(const QString& map);

// Writes the map's preview PNG at previewPath, replacing a file there only with force.
QString Preview_Map(const QString& map, const QString& previewPath, bool force);

// Where a file's output goes: at derived (beside the input), at output for one
// file (or inside it, when it is a folder), or inside the folder output for several.
QString Output_Path(const QString& derived, const std::optional<QString>& output, bool several);

// "tile.map" gives "tile.preview.png".
QString Preview_Name_For(const QString& map);
