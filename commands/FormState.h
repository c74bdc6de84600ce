#pragma once
// Window state that lives for the whole process beside the working image.

#include <cstdint>
#include <filesystem>
#include <string>

extern std::filesystem::path WorkDir;        // where the open dialogs start
extern std::filesystem::path ImageFileName;  // full path of the last picture chosen
extern std::filesystem::path MapFileName;    // full path of the map file last written or read
extern std::string AppTitle;                 // the caption shown when no file is named
extern bool PictureLoaded;                   // the picture ImageFileName names was loaded whole
                                             // (what Save ARGB may write)

extern std::uint16_t MouseX;  // last pointer position over the display, in image pixels
extern std::uint16_t MouseY;
