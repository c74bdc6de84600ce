// Colour picking, the transparent colour and the start directory.

#include "FormCommands.h"

#include "ColourCodecs.h"
#include "FormState.h"
#include "KeyColour.h"
#include "WorkingImage.h"

void FormCommands::Cell_Under_Pointer(int x, int y)
{
    MouseX = static_cast<std::uint16_t>(x);
    MouseY = static_cast<std::uint16_t>(y);
}

void FormCommands::ImgPixClick()
{
    // A position recorded while the pointer was captured outside the display
    // names no cell: such a click is ignored.
    if (MouseX >= ImgWidth || MouseY >= ImgHeight)
        return;
    View.Frame_To({MouseX, MouseY});  // the keyboard goes on from the cell picked
    ImgTransparent.Fill(expand_rgb565(PixArray[MouseX][MouseY]));
    swatchDropped_ = droppedBits_.empty()
                         ? std::nullopt
                         : std::optional<std::uint8_t>(
                               droppedBits_[std::size_t(MouseY) * std::size_t(ImgWidth) + MouseX]);
    view_.Swatch_Changed();
}

void FormCommands::ButtSetTransparentClick()
{
    const std::uint32_t colour = ImgTransparent.Pixel(10, 10);
    keyBefore_ = TranspColor;
    keyDroppedBefore_ = keyDropped_;
    TranspColor = pack_rgb565(GetRvalue(colour), GetGvalue(colour), GetBvalue(colour));
    keyDropped_ = swatchDropped_;
    Count_Transparent_Cells();
    if (ShowTransparent)
        view_.Display_Changed(false);
    View.Status_Changed();
}

void FormCommands::Undo_Set_Transparent()
{
    if (!keyBefore_)
        return;
    TranspColor = *keyBefore_;
    keyDropped_ = swatchDropped_ = keyDroppedBefore_;
    keyBefore_.reset();
    ImgTransparent.Fill(expand_rgb565(TranspColor));
    view_.Swatch_Changed();
    Count_Transparent_Cells();
    if (ShowTransparent)
        view_.Display_Changed(false);
    View.Status_Changed();
}

void FormCommands::ButtSelectDirClick()
{
    SelectDir.InitialDir = WorkDir;
    if (dialogs_.Execute(SelectDir)) {
        WorkDir = SelectDir.FileName;
    } else {
        dialogs_.ShowMessage("Select Directory was cancelled");
    }
}
