#pragma once
// The keys the display and its view answer, one table for every window. A key
// is named as a web page's KeyboardEvent.key names it ("ArrowLeft", "Enter",
// " ", "+"); each window turns its own key codes into these names.

#include <optional>
#include <span>
#include <string_view>

enum class ViewKey {
    FrameLeft,   // the keyboard's frame a cell to the left
    FrameRight,  // ... to the right
    FrameUp,
    FrameDown,
    Pick,  // picks the framed cell, as a click on it does
    ZoomIn,
    ZoomOut,
    ZoomActual,  // back to 1:1
    ZoomFit,     // the whole picture in the view
    Undo,        // Set Transparent undone: the key before it back
};

// What key does, pressed with Ctrl (Cmd on a Mac) or without; none for a key
// the view does not answer.
std::optional<ViewKey> View_Key(std::string_view name, bool control);

// The whole table, for a window that answers keys before asking (the page).
struct ViewKeyName {
    std::string_view Name;
    bool Control;
    ViewKey Key;
};
std::span<const ViewKeyName> View_Key_Table();
// The key's name in the table's own words: "FrameLeft", "Pick", "ZoomIn", ...
std::string_view View_Key_Word(ViewKey key);
