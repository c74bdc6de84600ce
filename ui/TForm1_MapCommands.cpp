// Save ARGB and Load ARGB: the working image to and from a map file.

#include "TForm1.h"

#include "FilePath.h"
#include "FormState.h"
#include "MapFile.h"
#include "MapFileName.h"
#include "TImage.h"
#include "WorkingImage.h"
#include "XrgbImage.h"

void TForm1::ButtSaveargbClick()
{
    if (ImageFileName.isEmpty()) {
        dialogs_.ShowMessage(QStringLiteral("Wrong filename"));
        return;
    }
    // After a refused picture the display is black: a map of it would replace
    // a good map of that name with nothing the user chose.
    if (!PictureLoaded) {
        dialogs_.ShowMessage(QStringLiteral("No picture is loaded"));
        return;
    }
    MapFileName = Map_File_Name_For(ImageFileName);
    Save_Binary_argb();
}

void TForm1::Save_Binary_argb()
{
    Redraw_Image();
    pause_(500);
    Write_Map(To_Path(MapFileName), static_cast<std::uint16_t>(ImgPix->Width()),
              static_cast<std::uint16_t>(ImgPix->Height()), To_Path(ImageFileName));
}

void TForm1::ButtLoadargbClick()
{
    F_Open.InitialDir = WorkDir;
    F_Open.Filter = QStringLiteral("Map File|*.map");
    F_Open.FilterIndex = 1;
    if (!dialogs_.Execute(F_Open)) {
        dialogs_.ShowMessage(QStringLiteral("Open file was cancelled"));
        return;
    }
    MapFileName = F_Open.FileName;
    Load_Binary_argb();  // paints the display as it stores the cells; all or nothing
    Set_Caption(MapFileName);
}

void TForm1::Load_Binary_argb()
{
    Read_Map(To_Path(MapFileName), [this](std::uint16_t width, std::uint16_t height) {
        ImgPix->SetSize(width, height);
        ImgWidth = width;
        ImgHeight = height;
        return Canvas_Of(ImgPix->Bitmap());
    });
    ImgPix->update();
}
