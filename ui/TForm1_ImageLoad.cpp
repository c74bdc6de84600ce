// Load Image: decode a picture, reduce it to RGB565 and show the reduced colours.

#include "TForm1.h"

#include "FilePath.h"
#include "FormState.h"
#include "ImageTransfer.h"
#include "PictureReader.h"
#include "TImage.h"
#include "WorkingImage.h"
#include "XrgbImage.h"

void TForm1::ButtLoadClick()
{
    F_Open.InitialDir = WorkDir;
    F_Open.Filter = QStringLiteral("Bitmap|*.bmp|Jpeg|*.jpg|Portable Network Graphic|*.png|GIF|*.gif");
    F_Open.FilterIndex = 1;
    if (!dialogs_.Execute(F_Open)) {
        dialogs_.ShowMessage(QStringLiteral("Open file was cancelled"));
        return;
    }
    ImageFileName = F_Open.FileName;
    // Convert_to_16bits leaves the display showing the cells' expansion on every
    // path (black after a refusal), so no redraw pass follows it.
    Convert_to_16bits();
    Set_Caption(ImageFileName);
}

void TForm1::Convert_to_16bits()
{
    Reinit();
    Picture picture = Read_Picture(To_Path(ImageFileName));
    if (picture.TooLarge) {
        dialogs_.ShowMessage(QStringLiteral("Wrong Image size"));
        return;
    }
    // The decoded buffer becomes the display: packing turns each of its pixels
    // into the expansion of its cell, so no second image is needed.
    Pack_Xrgb_Image(picture.Canvas(), picture.Width, picture.Height);
    QImage image = Image_Of(picture);
    ImgPix->SetBitmap(std::move(image));
    ImgWidth = ImgPix->Width();
    ImgHeight = ImgPix->Height();
    PictureLoaded = true;
}

void TForm1::Redraw_Image()
{
    Expand_To_Xrgb_Image(Canvas_Of(ImgPix->Bitmap()), ImgWidth, ImgHeight);
    ImgPix->update();
}
