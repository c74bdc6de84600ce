// Save ARGB and Load ARGB: the working image to and from a map file.

#include "FormCommands.h"

#include "FormState.h"
#include "MapFile.h"
#include "MapPath.h"
#include "WorkingImage.h"

void FormCommands::ButtSaveargbClick()
{
    if (ImageFileName.empty()) {
        dialogs_.ShowMessage("Wrong filename");
        return;
    }
    // After a refused picture the display is black: a map of it would replace
    // a good map of that name with nothing the user chose.
    if (!PictureLoaded) {
        dialogs_.ShowMessage("No picture is loaded");
        return;
    }
    MapFileName = Map_Path_For(ImageFileName);
    Save_Binary_argb();
}

void FormCommands::Save_Binary_argb()
{
    Redraw_Image();
    view_.Pause(500);
    Write_Map(MapFileName, static_cast<std::uint16_t>(ImgPix.Width()),
              static_cast<std::uint16_t>(ImgPix.Height()), ImageFileName);
    View.Tell(Done_Text("Saved", MapFileName), true);
}

void FormCommands::ButtLoadargbClick()
{
    if (!Ask_For_File("Map File|*.map"))
        return;
    MapFileName = F_Open.FileName;
    Load_Binary_argb();  // paints the display as it stores the cells; all or nothing
    Set_Caption(MapFileName);
}

void FormCommands::Load_Binary_argb()
{
    bool resized = false;
    const std::size_t transparentInMap =
        Read_Map(MapFileName, [&](std::uint16_t width, std::uint16_t height) {
            resized = width != ImgPix.Width() || height != ImgPix.Height();
            ImgPix.Resize(width, height);
            ImgWidth = width;
            ImgHeight = height;
            return ImgPix.Canvas();
        });
    droppedBits_.clear();  // the cells are the map's: no picture's colours behind them
    // A map read opens at 1:1, as a new picture does.
    const bool rezoomed = !(View.DisplayZoom == Zoom{});
    View.DisplayZoom = Zoom{};
    view_.Display_Changed(resized || rezoomed);
    ShowingPictureOrMap = true;
    Count_Transparent_Cells();
    View.Cells_Changed();
    View.Tell(Done_Text("Read", MapFileName, transparentInMap), true);
}
