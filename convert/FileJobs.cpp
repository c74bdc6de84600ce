/*
 * Turns a picture into a staged map, describes maps and makes PNG previews of them, one file per
 * call. Stage_Picture decodes, settles the key and writes the map's temporary; the caller commits
 * it, and Finish_Map then gives the result line, reading the map back under its final name when
 * asked to check, so it belongs after the commit. A StagedMap carries what passes between the two
 * steps. The PictureSet must hold the pictures of the whole run before the first map is staged.
 * Picture and map errors leave here as JobFailure.
 */
#include "FileJobs.h"

#include "ColourCodecs.h"
#include "FilePath.h"
#include "ImageTransfer.h"
#include "MapFile.h"
#include "PictureReader.h"
#include "ReplacingFile.h"
#include "XrgbImage.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <algorithm>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

QString Shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Rethrows a map's read error as JobFailure, so that Finish_Map, Show_Map and Preview_Map need no
// handler of their own.
MapWords Read_Words(const QString& map)
{
    try {
        return Read_Map_Words(To_Path(map));
    } catch (const MapFileError& error) {
        throw JobFailure(QString::fromStdString(error.Reason()));
    }
}

QString Colour_Text(std::uint16_t cell)
{
    // The cell, and the colour the window shows for it.
    const std::uint32_t colour = expand_rgb565(cell);
    return QString::asprintf("0x%04X (#%02X%02X%02X)", cell, GetRvalue(colour), GetGvalue(colour),
                             GetBvalue(colour));
}

}  // namespace

PictureSet::PictureSet(const QStringList& pictures)
{
    for (const QString& picture : pictures)
        identities_.insert(Identity(picture));
}

bool PictureSet::Contains(const QString& path) const
{
    return identities_.contains(Identity(path));
}

// One text per file however it is named. Where the system gives files an
// identity (device and inode), that is it: links of either kind count, and a
// name costs one stat. Elsewhere links are resolved and case folded where the
// file system ignores it. A name with no file behind it is its absolute path.
QString PictureSet::Identity(const QString& path)
{
#ifdef _WIN32
    const QFileInfo info(path);
    // canonicalFilePath is empty for a name with no file, which would make all such names equal;
    // hence the cleaned absolute path for them.
    QString identity =
        info.exists() ? info.canonicalFilePath() : QDir::cleanPath(info.absoluteFilePath());
    return identity.toCaseFolded();
#else
    struct stat status;
    // A text such as "2049:131" begins with a digit and an absolute path with a slash, so the two
    // forms cannot collide.
    if (::stat(QFile::encodeName(path).constData(), &status) == 0)
        return QStringLiteral("%1:%2").arg(status.st_dev).arg(status.st_ino);
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
#endif
}

// The refusals (unreadable, too large, no usable key, a map over one of the run's pictures) come
// before Stage_Map, so none of them leaves a temporary begun.
StagedMap Stage_Picture(const QString& picture, const QString& mapPath, const KeyChoice& key,
                        bool check, const PictureSet& pictures)
{
    TPicture decoded;
    try {
        decoded = Read_Picture(picture);
    } catch (const PictureError& error) {
        throw JobFailure(error.Reason());
    }
    if (decoded.TooLarge)
        throw JobFailure(QStringLiteral("Wrong Image size"));

    StagedMap staged;
    staged.Picture = picture;
    staged.Map = mapPath;
    QImage& image = decoded.Image;
    staged.Width = image.width();
    staged.Height = image.height();
    const XrgbCanvas pixels = Canvas_Of(image);
    QString reason;
    const std::optional<std::uint16_t> colour =
        Resolve_Key(key, pixels, staged.Width, staged.Height, reason);
    if (!colour)
        throw JobFailure(reason);

    // No map replaces a picture given in the same run, even one not read yet.
    if (pictures.Contains(mapPath))
        throw JobFailure(
            QStringLiteral("the map would replace the picture %1").arg(Shown(mapPath)));
    const auto width = std::uint16_t(staged.Width), height = std::uint16_t(staged.Height);
    try {
        staged.File = Stage_Map(To_Path(mapPath), pixels, width, height, *colour, To_Path(picture));
    } catch (const MapFileError& error) {
        throw JobFailure(Shown(mapPath) + QStringLiteral(": ") +
                         QString::fromStdString(error.Reason()));
    }
    // Made from the same pixels and key that Stage_Map was given. Without check it stays empty,
    // which saves two bytes of memory per pixel.
    if (check)
        staged.Expected = Map_Pixel_Bytes(pixels, width, height, *colour);
    // The canvas was taken from this image, so the image is handed over only after the last use of
    // pixels.
    staged.Decoded = std::move(image);
    return staged;
}

QString Finish_Map(const StagedMap& staged, bool check)
{
    // Needs a map staged with check as well: an empty Expected would leave no bytes to compare.
    if (check) {
        const MapWords words = Read_Words(staged.Map);
        // Size first: std::mismatch takes as many bytes from the map as Expected holds, and equal
        // sizes are what make the two blocks equally long.
        if (words.Width != staged.Width || words.Height != staged.Height)
            throw JobFailure(QStringLiteral("the written map's header says %1 x %2, not %3 x %4")
                                 .arg(words.Width)
                                 .arg(words.Height)
                                 .arg(staged.Width)
                                 .arg(staged.Height));
        const std::uint8_t* written = words.PixelBytes.get();
        const auto differs =
            std::mismatch(staged.Expected.begin(), staged.Expected.end(), written).first;
        if (differs != staged.Expected.end()) {
            // Two bytes make a pixel, so the halved offset is the pixel's index, row by row. In a
            // map 10 wide, byte 47 is in pixel 23, which is (3, 2).
            const std::size_t at = std::size_t(differs - staged.Expected.begin()) / 2;
            throw JobFailure(QStringLiteral("the written map differs at pixel (%1, %2)")
                                 .arg(at % staged.Width)
                                 .arg(at / staged.Width));
        }
    }
    return Shown(staged.Picture) + QStringLiteral(" -> ") + Shown(staged.Map);
}

QString Show_Map(const QString& map)
{
    const MapWords words = Read_Words(map);
    std::size_t transparent = 0;
    for (std::size_t at = 0; at < words.Count(); ++at)
        transparent += argb1555_is_transparent(words.Pixel(at));
    // Empty when no pixel is transparent; the line then says "none" for the key.
    const std::optional<std::uint16_t> key = Last_Transparent_Pixel(words);
    return QStringLiteral("%1: %2 x %3, key %4, %5 transparent pixel%6")
        .arg(Shown(map))
        .arg(words.Width)
        .arg(words.Height)
        .arg(key ? Colour_Text(argb1555_colour(*key)) : QStringLiteral("none"))
        .arg(transparent)
        .arg(transparent == 1 ? "" : "s");
}

QString Preview_Map(const QString& map, const QString& previewPath, bool force)
{
    const MapWords words = Read_Words(map);
    // An image with no width or height is null in Qt, and would be taken for a failed allocation
    // below.
    if (words.Width == 0 || words.Height == 0)
        throw JobFailure(QStringLiteral("the map is %1 x %2: there is no picture to preview")
                             .arg(words.Width)
                             .arg(words.Height));
    // Asked before force is looked at, so that not even --force puts a preview in place of its own
    // map.
    if (Same_File(To_Path(map), To_Path(previewPath)))
        throw JobFailure(QStringLiteral("the preview would replace the map"));
    if (QFileInfo::exists(previewPath) && !force)
        throw JobFailure(QStringLiteral("%1 exists; --force replaces it").arg(Shown(previewPath)));

    // RGBA: the colour the window shows (low bits zero), see-through where the
    // map pixel is transparent.
    QImage preview(words.Width, words.Height, QImage::Format_ARGB32);
    if (preview.isNull())
        throw std::bad_alloc();
    for (int y = 0; y < words.Height; ++y) {
        auto* line = reinterpret_cast<std::uint32_t*>(preview.scanLine(y));
        for (int x = 0; x < words.Width; ++x) {
            const std::uint16_t pixel = words.Pixel(std::size_t(y) * words.Width + x);
            const std::uint32_t shown = rgb565_to_xrgb32(argb1555_colour(pixel));
            // The top byte is the alpha of Format_ARGB32. Clearing it hides the pixel but keeps
            // its colour: 0xFFF800F8 becomes 0x00F800F8.
            line[x] = argb1555_is_transparent(pixel) ? shown & 0x00FFFFFFu : shown;
        }
    }
    // Encoded in memory first, so that a failure to encode is found before the file at previewPath
    // is touched.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!preview.save(&buffer, "PNG"))
        throw JobFailure(QStringLiteral("the preview could not be encoded"));
    ReplacingFile file;
    // The first step to fail stops the rest, so Error() tells of that step and nothing is
    // committed after a failed write.
    if (!file.Open(To_Path(previewPath)) || !file.Write(png.constData(), std::size_t(png.size())) ||
        !file.Commit())
        throw JobFailure(Shown(previewPath) + QStringLiteral(": ") +
                         QString::fromStdString(file.Error()));
    return Shown(map) + QStringLiteral(" -> ") + Shown(previewPath);
}

QString Output_Path(const QString& derived, const std::optional<QString>& output, bool several)
{
    if (!output)
        return derived;
    // With several files the output is taken as a folder even if none is there yet; with one, only
    // if it is a folder already. Just the file name of derived is kept: "art/tile.map" with output
    // "out" gives "out/tile.map".
    if (several || QFileInfo(*output).isDir())
        return QDir(*output).filePath(QFileInfo(derived).fileName());
    return *output;
}

QString Preview_Name_For(const QString& map)
{
    // Only a ".map" ending is dropped, in either case: "Tile.MAP" gives "Tile.preview.png", but
    // "tile.bin" gives "tile.bin.preview.png".
    const QString stem =
        map.endsWith(QLatin1String(".map"), Qt::CaseInsensitive) ? map.chopped(4) : map;
    return stem + QStringLiteral(".preview.png");
}
