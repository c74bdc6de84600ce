#pragma once
// The window's commands as a fresh program starts them, with scripted dialogs
// and a view that records what they show, and helpers that drive them as a
// user drives any of the windows: through its buttons and the pointer. The
// tests on it run natively, under Wine and under Node alike; each window
// keeps only tests of what it adds (its events, scaling and painting).

#include "FormCommands.h"
#include "FormState.h"
#include "FreshProgramState.h"
#include "PictureFixtures.h"
#include "RecordingView.h"
#include "ScriptedDialogs.h"
#include "TempFolder.h"
#include "WorkingImage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

// A path as the commands show it: UTF-8, with the system's separators.
inline std::string Shown_Path(const std::filesystem::path& path)
{
    const std::u8string text = std::filesystem::path(path).make_preferred().u8string();
    return std::string(text.begin(), text.end());
}

class CommandsWindowTest : public ::testing::Test {
protected:
    CommandsWindowTest()
    {
        Start_As_A_New_Program();
        commands.FormCreate(folder.Path());
        view.DuringPause = [this] { displayDuringPause = commands.ImgPix.Pixel(0, 0); };
    }

    std::filesystem::path Path(const std::string& name) const { return folder / name; }

    void Load_Image(const std::filesystem::path& path)
    {
        dialogs.Answers.push_back(path);
        commands.Run(&FormCommands::ButtLoadClick);
    }
    void Load_Map(const std::filesystem::path& path)
    {
        dialogs.Answers.push_back(path);
        commands.Run(&FormCommands::ButtLoadargbClick);
    }
    void Save_Map() { commands.Run(&FormCommands::ButtSaveargbClick); }
    void Set_Transparent() { commands.Run(&FormCommands::ButtSetTransparentClick); }
    // The pointer over display pixel (x, y), then a click there.
    void Point_At(int x, int y) { commands.Cell_Under_Pointer(x, y); }
    void Click() { commands.Run(&FormCommands::ImgPixClick); }
    void Click_At(int x, int y)
    {
        Point_At(x, y);
        Click();
    }

    // The display's colour at (x, y) as a platform colour value.
    std::uint32_t Shown(int x, int y) const { return commands.ImgPix.Pixel(x, y); }
    std::uint32_t Swatch() const { return commands.ImgTransparent.Pixel(10, 10); }
    const std::string& Caption() const { return view.Caption; }
    const std::vector<int>& Pauses() const { return view.Pauses; }

    TempFolder folder;
    ScriptedDialogs dialogs;
    RecordingView view;
    FormCommands commands{view, dialogs};
    std::uint32_t displayDuringPause = 0xFFFFFFFF;
};

// A picture of rows of RGB colours (0xRRGGBB), as a PNG.
inline Bytes Png_Of_Rows(const std::vector<std::vector<std::uint32_t>>& rows)
{
    Bytes rgb;
    for (const auto& row : rows)
        for (const std::uint32_t colour : row)
            rgb.insert(rgb.end(), {std::uint8_t(colour >> 16), std::uint8_t(colour >> 8),
                                   std::uint8_t(colour)});
    return Png_Encoded(int(rows[0].size()), int(rows.size()), 2, 8, rgb);
}
