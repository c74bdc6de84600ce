#pragma once
// How a decoder says that a picture cannot be shown whole: Failure with the
// reason alone, to which the reader adds the file's name.

#include "Errors.h"
#include "PictureSource.h"

#include <new>

// The reasons that more than one decoder gives.
inline constexpr char EndsEarly[] = "its data ends early";
inline constexpr char Damaged[] = "its data is damaged";

// Why a decoder stopped, from what it met: the system's word for a failed
// read, memory running out, the file's end reached (or met by the decoder's
// own account, endReached) before the picture was whole, or damaged data.
[[noreturn]] inline void Refuse(const PictureSource& file, bool outOfMemory,
                                bool endReached = false)
{
    if (file.Failed())
        throw Failure(file.Error());
    if (outOfMemory)
        throw std::bad_alloc();
    throw Failure(endReached || file.Ended() ? EndsEarly : Damaged);
}
