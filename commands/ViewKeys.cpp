/*
 * Turns a key's name and its Ctrl state into a ViewKey by searching one constant table, which is
 * also handed out whole as a view that stays valid for the program's life.
 */
#include "ViewKeys.h"

#include <array>

namespace {

constexpr std::array<ViewKeyName, 12> Keys = {{
    {"ArrowLeft", false, ViewKey::FrameLeft},
    {"ArrowRight", false, ViewKey::FrameRight},
    {"ArrowUp", false, ViewKey::FrameUp},
    {"ArrowDown", false, ViewKey::FrameDown},
    {"Enter", false, ViewKey::Pick},
    {" ", false, ViewKey::Pick},
    {"+", true, ViewKey::ZoomIn},
    {"=", true, ViewKey::ZoomIn},  // the plus key unshifted
    {"-", true, ViewKey::ZoomOut},
    {"0", true, ViewKey::ZoomActual},
    {"9", true, ViewKey::ZoomFit},
    {"z", true, ViewKey::Undo},
}};

}  // namespace

std::optional<ViewKey> View_Key(std::string_view name, bool control)
{
    for (const ViewKeyName& row : Keys)
        if (row.Name == name && row.Control == control)
            return row.Key;
    return std::nullopt;
}

std::span<const ViewKeyName> View_Key_Table()
{
    return Keys;
}

std::string_view View_Key_Word(ViewKey key)
{
    // Indexed by the enum's value, so the words must keep ViewKey's order: Pick is 4.
    constexpr std::array<std::string_view, 10> Words = {
        "FrameLeft", "FrameRight", "FrameUp",    "FrameDown", "Pick",
        "ZoomIn",    "ZoomOut",    "ZoomActual", "ZoomFit",   "Undo"};
    return Words[std::size_t(key)];
}
