#pragma once
// The form's state outlives windows and commands: each test starts it as a
// new process would.

#include "FormState.h"

inline void Start_As_A_New_Program()
{
    ImageFileName.clear();
    PictureLoaded = false;
    MapFileName.clear();
    MouseX = 0;
    MouseY = 0;
}
