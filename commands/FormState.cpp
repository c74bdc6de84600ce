/*
 * Storage for the shared globals; paths and AppTitle start empty.
 */
#include "FormState.h"

std::filesystem::path WorkDir;
std::filesystem::path ImageFileName;
std::filesystem::path MapFileName;
bool PictureLoaded = false;
std::string AppTitle;

std::uint16_t MouseX = 0;
std::uint16_t MouseY = 0;
