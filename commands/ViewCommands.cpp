// Around the form: the zoom, the key made visible, a colour chosen in the
// platform's dialog, files dropped or named on the command line, and the
// status bar.

#include "FormCommands.h"

#include "ColourCodecs.h"
#include "FormState.h"
#include "KeyColour.h"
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
    // UTF-8 on each platform, where string() would follow the system's own encoding; char8_t is a
    // type of its own, so the bytes are copied over.
    const std::u8string text = file.filename().u8string();
    return std::string(text.begin(), text.end());
}

bool Names_A_Map(const std::filesystem::path& file)
{
    std::string ending = file.extension().string();
    // Taken as unsigned char, since std::tolower is undefined for the negative values a plain char
    // can have.
    std::transform(ending.begin(), ending.end(), ending.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return ending == ".map";
}

}  // namespace

void FormCommands::Toggle_Show_Transparent()
{
    ShowTransparent = !ShowTransparent;
    // No cell changes, and false says that the drawn size stays the same.
    view_.Display_Changed(false);
}

std::optional<ShownKey> FormCommands::Shown_Key() const
{
    if (!ShowTransparent || !ShowingPictureOrMap)
        return std::nullopt;
    // After a map is read there are no dropped bits, so the key is then given by its 16-bit value
    // alone.
    if (droppedBits_.empty() || !keyDropped_)
        return ShownKey{TranspColor};
    return ShownKey{TranspColor, droppedBits_.data(), *keyDropped_};
}

void FormCommands::Choose_Swatch_Colour()
{
    // The swatch is filled with a single colour, so one pixel tells it; the dialog starts from
    // this value and puts the choice back into it.
    std::uint32_t colour = ImgTransparent.Pixel(10, 10);
    if (!dialogs_.ChooseColour(colour))
        return;
    const std::uint16_t cell = pack_rgb565(GetRvalue(colour), GetGvalue(colour), GetBvalue(colour));
    ImgTransparent.Fill(expand_rgb565(cell));
    // The swatch shows only what a 16-bit cell can hold, so the bits lost are kept beside it. They
    // are taken from a word with red on top, the reverse of the platform's order. The key itself
    // stays as it was until ButtSetTransparentClick copies both.
    swatchDropped_ = dropped_bits(std::uint32_t(GetRvalue(colour)) << 16 |
                                  std::uint32_t(GetGvalue(colour)) << 8 | GetBvalue(colour));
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
    if (const PictureFile picture(file); picture.Too_Large()) {
        dialogs_.ShowMessage(
            Too_Large_Text(picture.Stated_Size().Width, picture.Stated_Size().Height));
        return;
    }
    ImageFileName = file;
    Convert_to_16bits();
    Set_Caption(ImageFileName);
}

void FormCommands::Count_Transparent_Cells()
{
    std::size_t count = 0;
    // PixArray is indexed by column first, so each pass counts one column of ImgHeight cells.
    if (ShowingPictureOrMap)
        for (int x = 0; x < ImgWidth; ++x)
            count += std::size_t(std::count(PixArray[x], PixArray[x] + ImgHeight, TranspColor));
    TransparentCells = count;
    OtherColourCells = 0;
    // Needs the dropped bits of both the picture and the key; without either the count stays 0.
    // These bits lie row by row, unlike PixArray: at a width of 480, row 2 starts at 960.
    if (ShowingPictureOrMap && keyDropped_ && !droppedBits_.empty())
        for (int y = 0; y < ImgHeight; ++y)
            OtherColourCells += Count_Other_Colours_On_Key(
                ImgPix.Row(y), droppedBits_.data() + std::size_t(y) * std::size_t(ImgWidth),
                ImgWidth, TranspColor, *keyDropped_);
}

std::string FormCommands::Cell_Text(int x, int y) const
{
    // Not checked against the picture's size: the caller must pass a cell inside it, as the status
    // line does by asking only while the pointer is over one.
    const std::uint16_t cell = PixArray[x][y];
    const std::uint32_t shown = expand_rgb565(cell);
    const std::uint16_t word = rgb565_to_argb1555(cell, TranspColor);
    // Room for the longest text: two 11-character numbers and the transparent ending make 80
    // characters and the closing zero.
    char text[96];
    std::snprintf(text, sizeof text, "(%d, %d)  RGB565 0x%04X  shown #%02X%02X%02X  map 0x%04X%s",
                  x, y, cell, GetRvalue(shown), GetGvalue(shown), GetBvalue(shown), word,
                  cell == TranspColor ? " transparent" : "");
    return text;
}

std::string FormCommands::Size_Text() const
{
    return std::to_string(ImgWidth) + " x " + std::to_string(ImgHeight);
}

std::string FormCommands::Transparent_Text() const
{
    return Grouped_Number(TransparentCells) + " transparent" +
           (OtherColourCells ? "; " + Other_Colours_Text(OtherColourCells) : "");
}

std::string FormCommands::Done_Text(const char* verb, const std::filesystem::path& map,
                                    std::optional<std::size_t> transparentInMap) const
{
    // Uses the counts as they stand, so Count_Transparent_Cells must have run for the present
    // cells and key, as it has when a map was just read. With one such cell, a save reads "Saved
    // a.map: 480 x 272, 1 transparent pixel".
    const std::string done = std::string(verb) + " " + File_Name(map) + ": " +
                             std::to_string(ImgWidth) + " x " + std::to_string(ImgHeight) + ", ";
    // A map may hold some cells of its key's colour opaque: then both counts.
    if (transparentInMap && *transparentInMap != TransparentCells)
        return done + Grouped_Number(*transparentInMap) + " transparent in the map, " +
               Grouped_Number(TransparentCells) + " of its key's colour";
    return done + Grouped_Number(TransparentCells) + " transparent pixel" +
           (TransparentCells == 1 ? "" : "s");
}
