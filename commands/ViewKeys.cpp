#include "ViewKeys.h"

#include <array>

namespace {

struct KeyRow {
    std::string_view Name;
    bool Control;
    ViewKey Key;
};

constexpr std::array<KeyRow, 11> Keys = {{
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
}};

}  // namespace

std::optional<ViewKey> View_Key(std::string_view name, bool control)
{
    for (const KeyRow& row : Keys)
        if (row.Name == name && row.Control == control)
            return row.Key;
    return std::nullopt;
}
