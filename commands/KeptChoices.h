#pragma once
// The user's choices kept between runs, by name, in the platform's own place:
// QSettings on Linux, the user's registry on Windows. The commands name the
// choices, give their defaults and read them back; a window only stores text.

#include <optional>
#include <string>

class ChoiceStore {
public:
    virtual ~ChoiceStore() = default;
    // The text kept under name, if any.
    virtual std::optional<std::string> Read(const std::string& name) const = 0;
    // Keeps text under name. A store that refuses it is no reason to stop a
    // command: the choice is only not kept.
    virtual void Write(const std::string& name, const std::string& text) = 0;
};

// Load Image's choices as every window shows them.
struct LoadChoices {
    bool FromPicture = false;
    bool Fit = false;
    std::string FitSize;  // as typed or chosen: "480 x 272"
    bool Dither = false;
};

// The choices kept in store; the defaults where none are (or a kept one is
// spoiled): nothing on, the first size offered.
LoadChoices Kept_Load_Choices(const ChoiceStore& store);
// Keeps choices in store.
void Keep_Load_Choices(ChoiceStore& store, const LoadChoices& choices);
