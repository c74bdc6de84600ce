#pragma once
// How a decoder says that a picture cannot be shown whole: the reason alone,
// to which the reader adds the file's name.

#include "PictureSource.h"

#include <new>
#include <stdexcept>
#include <string>

class DecodeFailure : public std::runtime_error {
public:
    explicit DecodeFailure(const std::string& reason) : std::runtime_error(reason) {}
};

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
        throw DecodeFailure(file.Error());
    if (outOfMemory)
        throw std::bad_alloc();
    throw DecodeFailure(endReached || file.Ended() ? EndsEarly : Damaged);
}
