/*
 * Swaps the extension of an image's path for .map and keeps its folder, so that a/cat.png gives
 * a/cat.map.
 */
#include "MapFileName.h"

#include <QDir>

#include <algorithm>

QString Mid(const QString& text, int start, int count)
{
    if (count <= 0 || start > text.size())
        return QString();
    const int from = std::max(start, 1) - 1;
    return text.mid(from, count);
}

QString Map_File_Name_For(const QString& imageFileName)
{
    const qsizetype nameStart =
        std::max(imageFileName.lastIndexOf(u'/'), imageFileName.lastIndexOf(QDir::separator())) + 1;
    const qsizetype dot = imageFileName.lastIndexOf(u'.');
    // A dot before nameStart belongs to a folder: a.b/cat has no extension and becomes
    // a.b/cat.map.
    const qsizetype stemLength = dot >= nameStart ? dot : imageFileName.size();
    return Mid(imageFileName, 1, int(stemLength)) + QStringLiteral(".map");
}
