/*
 * Defines the process-wide window state; no picture counts as loaded at start.
 */
#include "FormState.h"

QString WorkDir;
QString ImageFileName;
QString MapFileName;
bool PictureLoaded = false;
QString AppTitle;

std::uint16_t MouseX = 0;
std::uint16_t MouseY = 0;
