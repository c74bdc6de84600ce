// Around the form: the zoom, the key made visible, a colour chosen in the
// platform's dialog, files dropped or named on the command line, and the
// status bar.

#include "FormCommands.h"

#include "ColourCodecs.h"
#include "FormState.h"
#include "NumberText.h"
#include "WorkingImage.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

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
    // Recorded wherever it is, as the form records it: a click then picks
    // only a cell of the picture.
    const int cellX = Cell_At(x, DisplayZoom), cellY = Cell_At(y, DisplayZoom);
    ImgPixMouseMove(cellX, cellY);
    pointerOver_ = cellX >= 0 && cellY >= 0 && cellX < ImgWidth && cellY < ImgHeight;
    Update_Status();
}

void FormCommands::Zoom_By(int steps)
{
    DisplayZoom = steps == 0 ? Zoom{} : Zoom_Step(DisplayZoom, steps);
    view_.Display_Changed(true);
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

void FormCommands::Zoom_To_Fit(int viewWidth, int viewHeight)
{
    DisplayZoom = ::Zoom_To_Fit(ImgPix.Width(), ImgPix.Height(), viewWidth, viewHeight);
    view_.Display_Changed(true);
    Update_Status();
}

void FormCommands::Toggle_Show_Transparent()
{
    ShowTransparent = !ShowTransparent;
    view_.Display_Changed(false);
}

std::optional<std::uint16_t> FormCommands::Shown_Key() const
{
    if (!ShowTransparent || !Showing)
        return std::nullopt;
    return TranspColor;
}

void FormCommands::Render(int left, int top, int width, int height, std::uint32_t* out,
                          std::ptrdiff_t stride) const
{
    Render_Display(ImgPix, DisplayZoom, Shown_Key(), left, top, width, height, out, stride);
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
    } else {
        ImageFileName = file;
        Convert_to_16bits();
        Set_Caption(ImageFileName);
    }
}

void FormCommands::Count_Transparent_Cells()
{
    std::size_t count = 0;
    if (Showing)
        for (int x = 0; x < ImgWidth; ++x)
            count += std::size_t(std::count(PixArray[x], PixArray[x] + ImgHeight, TranspColor));
    TransparentCells = count;
}

std::string FormCommands::Cell_Text() const
{
    if (!pointerOver_ || !Showing)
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
    if (!Showing)
        return "";
    return std::to_string(ImgWidth) + " x " + std::to_string(ImgHeight) + ", " +
           Grouped_Number(TransparentCells) + " transparent, zoom " + DisplayZoom.Percent();
}

void FormCommands::Update_Status()
{
    std::string text = Cell_Text();
    for (const std::string& part : {Picture_Text(), lastDone_})
        if (!part.empty())
            text += (text.empty() ? "" : "    ") + part;
    view_.Show_Status(text);
}

std::string FormCommands::Done_Text(const char* verb, const std::filesystem::path& map) const
{
    return std::string(verb) + " " + File_Name(map) + ": " + std::to_string(ImgWidth) + " x " +
           std::to_string(ImgHeight) + ", " + Grouped_Number(TransparentCells) +
           " transparent pixel" + (TransparentCells == 1 ? "" : "s");
}
