// Load Image: decode a picture, reduce it to RGB565 and show the reduced colours.

#include "FormCommands.h"

#include "AlphaKey.h"
#include "ColourCodecs.h"
#include "ColourText.h"
#include "FormState.h"
#include "ImageTransfer.h"
#include "NumberText.h"
#include "PictureReader.h"
#include "WorkingImage.h"

void FormCommands::ButtLoadClick()
{
    if (!Open_File("Bitmap|*.bmp|Jpeg|*.jpg|Portable Network Graphic|*.png|GIF|*.gif"))
        return;
    ImageFileName = F_Open.FileName;
    // Convert_to_16bits leaves the display showing the cells' expansion on every
    // path (black after a refusal), so no redraw pass follows it.
    Convert_to_16bits();
    Set_Caption(ImageFileName);
}

namespace {

// Pictures larger than this show their progress while they load.
constexpr long long LargePicture = 4'000'000;

}  // namespace

void FormCommands::Convert_to_16bits()
{
    Reinit();
    // A large picture: the window keeps painting and shows how far the
    // decoder has come, and takes no command until it is done.
    struct Work {
        FormCommands& commands;
        bool started = false;
        ~Work()
        {
            if (started) {
                commands.busy_ = false;
                commands.view_.Work_Done();
            }
        }
    } work{*this};
    Picture picture = Read_Picture(
        ImageFileName,
        [&](const PictureFile& file) {
            work.started = (long long)file.Width() * file.Height() > LargePicture;
            busy_ = work.started;
        },
        [&](int percent) {
            if (work.started)
                view_.Show_Progress(percent);
        },
        TransparentFromPicture);
    if (picture.TooLarge) {
        dialogs_.ShowMessage("Wrong Image size");
        return;
    }
    if (TransparentFromPicture)
        Key_From_Picture(picture);
    // The decoded buffer becomes the display: packing turns each of its pixels
    // into the expansion of its cell, so no second image is needed.
    Pack_Xrgb_Image(picture.Canvas(), picture.Width, picture.Height);
    ImgPix.Adopt(picture);
    DisplayZoom = Zoom{};  // a new picture opens at 1:1, whatever the last one showed
    view_.Display_Changed(true);
    ImgWidth = ImgPix.Width();
    ImgHeight = ImgPix.Height();
    PictureLoaded = true;
    ShowingPictureOrMap = true;
    Count_Transparent_Cells();
    Pick_Under_Pointer();
    Update_Status();
}

void FormCommands::Key_From_Picture(Picture& picture)
{
    const AlphaKeying keying = picture.HasAlpha ? Key_From_Alpha(picture.Canvas(), picture.Width,
                                                                 picture.Height, std::nullopt)
                                                : AlphaKeying{};
    doneFirst_ = true;
    if (keying.Transparent == 0) {
        lastDone_ = "No transparency in the picture: key " + Cell_Colour_Text(TranspColor);
        return;
    }
    TranspColor = keying.Key;
    ImgTransparent.Fill(expand_rgb565(keying.Key));
    view_.Swatch_Changed();
    lastDone_ = Grouped_Number(keying.Transparent) + " transparent from the picture, key " +
                Cell_Colour_Text(keying.Key);
}

void FormCommands::Redraw_Image()
{
    Expand_To_Xrgb_Image(ImgPix.Canvas(), ImgWidth, ImgHeight);
    view_.Display_Changed(false);
}
