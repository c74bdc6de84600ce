#pragma once
// How a decoder says that a picture cannot be shown whole: the reason alone,
// to which the reader adds the file's name.

#include <stdexcept>
#include <string>

class DecodeFailure : public std::runtime_error {
public:
    explicit DecodeFailure(const std::string& reason) : std::runtime_error(reason) {}
};

// The reasons that more than one decoder gives.
inline constexpr char EndsEarly[] = "its data ends early";
inline constexpr char Damaged[] = "its data is damaged";
