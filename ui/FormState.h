#pragma once
// Window state that lives for the whole process beside the working image.

#include <QString>

#include <cstdint>

extern QString WorkDir;        // where the open dialogs start; ends with a separator
extern QString ImageFileName;  // full path of the last picture chosen
extern QString MapFileName;    // full path of the map file last written or read
extern QString AppTitle;       // the caption shown when no file is named
extern bool PictureLoaded;     // the picture ImageFileName names was loaded whole

extern std::uint16_t MouseX;  // last pointer position over the display, in image pixels
extern std::uint16_t MouseY;
