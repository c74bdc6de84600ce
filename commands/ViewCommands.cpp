// Around the form: the zoom, the key made visible, a colour chosen in the
// platform's dialog, files dropped or named on the command line, and the
// status bar.

#include "FormCommands.h"

#include "ColourCodecs.h"
#include "FormState.h"
#include "NumberText.h"
#include "PictureReader.h"
#include "WorkingImage.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

std::string File_Name(const std::filesystem::path& file)
{
    const std::u8string text = file.filename().u8string();
    return std::string(text.begin(), text.end());
}

bool Names_A_Map(const std::filesystem::path& file)
{
    std::string ending = file.extension().string();
    std::transform(ending.begin(), ending.end(), ending.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return ending == ".map";
}

}  // namespace

void FormCommands::Pointer_At(int x, int y)
{
    pointerInView_ = ViewPoint{x - scroll_.X, y - scroll_.Y};
    Pick_Under_Pointer();
    // A message stays in front until the pointer moves over the picture again.
    if (pointerOver_)
        doneFirst_ = false;
    Update_Status();
}

void FormCommands::View_Scrolled(int x, int y)
{
    scroll_ = {x, y};
    if (pointerInView_) {
        Pick_Under_Pointer();
        Update_Status();
    }
}

void FormCommands::Pointer_Left()
{
    pointerInView_.reset();
    pointerOver_ = false;
    Update_Status();
}

void FormCommands::Pick_Under_Pointer()
{
    if (!pointerInView_)
        return;
    // Recorded wherever it is, as the form records it: a click then picks
    // only a cell of the picture.
    const int cellX = Cell_At(pointerInView_->X + scroll_.X, DisplayZoom);
    const int cellY = Cell_At(pointerInView_->Y + scroll_.Y, DisplayZoom);
    ImgPixMouseMove(cellX, cellY);
    pointerOver_ = cellX >= 0 && cellY >= 0 && cellX < ImgWidth && cellY < ImgHeight;
}

void FormCommands::Zoom_By(int steps)
{
    DisplayZoom = steps == 0 ? Zoom{} : Zoom_Step(DisplayZoom, steps);
    view_.Display_Changed(true);
    // The view's scroll follows (View_Scrolled); until it does, the pointer
    // is over whatever cell the new zoom puts under it.
    Pick_Under_Pointer();
    Update_Status();
}

FormCommands::ViewPoint FormCommands::Zoom_About(int steps, ViewPoint scroll, ViewPoint pointer)
{
    if (busy_)
        return scroll;
    const Zoom from = DisplayZoom;
    Zoom_By(steps);
    return {Scroll_Keeping(scroll.X, pointer.X, from, DisplayZoom),
            Scroll_Keeping(scroll.Y, pointer.Y, from, DisplayZoom)};
}

FormCommands::ViewPoint FormCommands::Zoom_By_Wheel(double units, ViewPoint scroll,
                                                    ViewPoint pointer)
{
    constexpr double Notch = 120;
    // A whole notch (a mouse's) is a step, whatever a pinch left before it.
    wheelRest_ = std::abs(units) >= Notch ? units : wheelRest_ + units;
    const int steps = int(wheelRest_ / Notch);  // whole notches, toward zero
    wheelRest_ -= steps * Notch;
    return steps == 0 ? scroll : Zoom_About(steps, scroll, pointer);
}

void FormCommands::Zoom_To_Fit(int viewWidth, int viewHeight)
{
    DisplayZoom = ::Zoom_To_Fit(ImgPix.Width(), ImgPix.Height(), viewWidth, viewHeight);
    view_.Display_Changed(true);
    Pick_Under_Pointer();
    Update_Status();
}

void FormCommands::Toggle_Show_Transparent()
{
    ShowTransparent = !ShowTransparent;
    view_.Display_Changed(false);
}

std::optional<std::uint16_t> FormCommands::Shown_Key() const
{
    if (!ShowTransparent || !ShowingPictureOrMap)
        return std::nullopt;
    return TranspColor;
}

void FormCommands::Choose_Swatch_Colour()
{
    std::uint32_t colour = ImgTransparent.Pixel(10, 10);
    if (!dialogs_.ChooseColour(colour))
        return;
    const std::uint16_t cell = pack_rgb565(GetRvalue(colour), GetGvalue(colour), GetBvalue(colour));
    ImgTransparent.Fill(expand_rgb565(cell));
    view_.Swatch_Changed();
}

void FormCommands::Open_File_Given(const std::filesystem::path& file)
{
    if (Names_A_Map(file)) {
        MapFileName = file;
        Load_Binary_argb();
        Set_Caption(MapFileName);
        return;
    }
    // A file given to the window, not chosen in Load Image's dialog: one that
    // is no picture, or too large, is refused before anything changes (Load
    // Image's own steps clear the display first). The reader's error names
    // the file and the reason.
    if (PictureFile(file).Too_Large()) {
        dialogs_.ShowMessage("Wrong Image size");
        return;
    }
    ImageFileName = file;
    Convert_to_16bits();
    Set_Caption(ImageFileName);
}

void FormCommands::Count_Transparent_Cells()
{
    std::size_t count = 0;
    if (ShowingPictureOrMap)
        for (int x = 0; x < ImgWidth; ++x)
            count += std::size_t(std::count(PixArray[x], PixArray[x] + ImgHeight, TranspColor));
    TransparentCells = count;
}

std::string FormCommands::Cell_Text() const
{
    if (!pointerOver_ || !ShowingPictureOrMap)
        return "";
    const std::uint16_t cell = PixArray[MouseX][MouseY];
    const std::uint32_t shown = expand_rgb565(cell);
    const std::uint16_t word = rgb565_to_argb1555(cell, TranspColor);
    char text[96];
    std::snprintf(text, sizeof text, "(%d, %d)  RGB565 0x%04X  shown #%02X%02X%02X  map 0x%04X%s",
                  MouseX, MouseY, cell, GetRvalue(shown), GetGvalue(shown), GetBvalue(shown), word,
                  cell == TranspColor ? " transparent" : "");
    return text;
}

std::string FormCommands::Picture_Text() const
{
    if (!ShowingPictureOrMap)
        return "";
    return std::to_string(ImgWidth) + " x " + std::to_string(ImgHeight) + ", " +
           Grouped_Number(TransparentCells) + " transparent, zoom " + DisplayZoom.Percent();
}

void FormCommands::Update_Status()
{
    // After a save or a map read its message comes first, where a narrow
    // status bar still shows it, until the pointer moves over the picture.
    const std::vector<std::string> parts =
        doneFirst_ ? std::vector<std::string>{lastDone_, Cell_Text(), Picture_Text()}
                   : std::vector<std::string>{Cell_Text(), Picture_Text(), lastDone_};
    std::string text;
    for (const std::string& part : parts)
        if (!part.empty())
            text += (text.empty() ? "" : "    ") + part;
    view_.Show_Status(text);
}

std::string FormCommands::Done_Text(const char* verb, const std::filesystem::path& map,
                                    std::optional<std::size_t> transparentInMap) const
{
    const std::string done = std::string(verb) + " " + File_Name(map) + ": " +
                             std::to_string(ImgWidth) + " x " + std::to_string(ImgHeight) + ", ";
    // A map may hold some cells of its key's colour opaque: then both counts.
    if (transparentInMap && *transparentInMap != TransparentCells)
        return done + Grouped_Number(*transparentInMap) + " transparent in the map, " +
               Grouped_Number(TransparentCells) + " of its key's colour";
    return done + Grouped_Number(TransparentCells) + " transparent pixel" +
           (TransparentCells == 1 ? "" : "s");
}
