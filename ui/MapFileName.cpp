/*
 * Cuts text by 1-based positions and derives a picture's map path through Map_Path_For.
 */
#include "MapFileName.h"

#include "FilePath.h"
#include "MapPath.h"

#include <algorithm>

QString Mid(const QString& text, int start, int count)
{
    if (count <= 0 || start > text.size())
        return QString();
    // A start of 0 or below counts as 1.
    const int from = std::max(start, 1) - 1;
    return text.mid(from, count);
}

QString Map_File_Name_For(const QString& imageFileName)
{
    return From_Path(Map_Path_For(To_Path(imageFileName)));
}
