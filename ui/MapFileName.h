#pragma once

#include <QString>

// The count characters of text from the 1-based position start on, cut at the
// end of text; empty when count is 0 or less.
QString Mid(const QString& text, int start, int count);

// The map file beside a picture: the picture's path with the extension of its
// file name (from the last dot on) replaced by ".map", or with ".map" appended
// when the file name has no dot. "/art/tile.png" gives "/art/tile.map".
QString Map_File_Name_For(const QString& imageFileName);
