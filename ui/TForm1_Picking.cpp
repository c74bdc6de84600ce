// Colour picking, the transparent colour and the start directory.

#include "TForm1.h"

#include "ColourCodecs.h"
#include "FormState.h"
#include "TImage.h"
#include "WorkingImage.h"

void TForm1::ImgPixMouseMove(int x, int y)
{
    MouseX = static_cast<std::uint16_t>(x);
    MouseY = static_cast<std::uint16_t>(y);
}

void TForm1::ImgPixClick()
{
    // A position recorded while the pointer was captured outside the display
    // names no cell: such a click is ignored.
    if (MouseX >= ImgWidth || MouseY >= ImgHeight)
        return;
    ImgTransparent->Fill(expand_rgb565(PixArray[MouseX][MouseY]));
}

void TForm1::ButtSetTransparentClick()
{
    const std::uint32_t colour = ImgTransparent->Pixel(10, 10);
    TranspColor = pack_rgb565(GetRvalue(colour), GetGvalue(colour), GetBvalue(colour));
}

void TForm1::ButtSelectDirClick()
{
    SelectDir.InitialDir = WorkDir;
    if (dialogs_.Execute(SelectDir)) {
        WorkDir = SelectDir.FileName;
    } else {
        dialogs_.ShowMessage(QStringLiteral("Select Directory was cancelled"));
    }
}
