// Load Image: decode a picture, reduce it to RGB565 and show the reduced colours.

#include "FormCommands.h"

#include "AlphaKey.h"
#include "ColourCodecs.h"
#include "ColourText.h"
#include "Dither.h"
#include "FormState.h"
#include "ImageTransfer.h"
#include "KeyColour.h"
#include "NumberText.h"
#include "PictureReader.h"
#include "WorkingImage.h"

#include <cstdlib>
#include <new>

void FormCommands::ButtLoadClick()
{
    if (!Ask_For_File("Bitmap|*.bmp|Jpeg|*.jpg|Portable Network Graphic|*.png|GIF|*.gif"))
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
        dialogs_.ShowMessage(Too_Large_Text(picture.StatedWidth, picture.StatedHeight));
        return;
    }
    // What the choices around the form did, for the status bar; each step
    // keeps the key that the steps before it left.
    const bool keyed = TransparentFromPicture && Key_From_Picture(picture);
    const std::string fitted = Fit_On_Load(picture), dithered = Dither_On_Load(picture);
    // What reduction drops of each pixel is kept first, to tell the pixels a
    // key takes for their cell alone (Count_Transparent_Cells).
    droppedBits_.resize(std::size_t(picture.Width) * std::size_t(picture.Height));
    for (int y = 0; y < picture.Height; ++y)
        Keep_Dropped_Bits(
            picture.Canvas().pixels + std::ptrdiff_t(y) * picture.Canvas().wordsPerLine,
            picture.Width, droppedBits_.data() + std::size_t(y) * std::size_t(picture.Width));
    // The decoded buffer becomes the display: packing turns each of its pixels
    // into the expansion of its cell, so no second image is needed.
    Pack_Xrgb_Image(picture.Canvas(), picture.Width, picture.Height);
    ImgPix.Adopt(picture);
    View.DisplayZoom = Zoom{};  // a new picture opens at 1:1, whatever the last one showed
    view_.Display_Changed(true);
    ImgWidth = ImgPix.Width();
    ImgHeight = ImgPix.Height();
    PictureLoaded = true;
    ShowingPictureOrMap = true;
    Count_Transparent_Cells();
    // The transparent count is the map's, after a fit: what Save ARGB writes.
    std::string applied;
    if (TransparentFromPicture)
        applied = keyed ? Grouped_Number(TransparentCells) + " transparent from the picture, key " +
                              Cell_Colour_Text(TranspColor)
                        : "No transparency in the picture: key " + Cell_Colour_Text(TranspColor);
    for (const std::string& step : {fitted, dithered})
        if (!step.empty())
            applied += (applied.empty() ? "" : "; ") + step;
    View.Cells_Changed();
    View.Tell(applied, false);
}

bool FormCommands::Key_From_Picture(Picture& picture)
{
    const AlphaKeying keying = picture.HasAlpha ? Key_From_Alpha(picture.Canvas(), picture.Width,
                                                                 picture.Height, std::nullopt)
                                                : AlphaKeying{};
    if (keying.Transparent == 0)
        return false;
    TranspColor = keying.Key;
    keyDropped_ = swatchDropped_ = std::nullopt;  // keyed for the picture's alpha, not a colour
    ImgTransparent.Fill(expand_rgb565(keying.Key));
    view_.Swatch_Changed();
    return true;
}

bool FormCommands::Set_Load_Choices(const LoadChoices& choices)
{
    TransparentFromPicture = choices.FromPicture;
    DitherOnLoad = choices.Dither;
    const std::optional<FitSize> box = Parse_Fit_Size(choices.FitSize);
    FitOnLoad = choices.Fit ? box : std::nullopt;
    fitNotASize_ = choices.Fit && !box ? std::optional<std::string>(choices.FitSize) : std::nullopt;
    if (choiceStore_)
        Keep_Load_Choices(*choiceStore_, choices);
    return box.has_value();
}

LoadChoices FormCommands::Keep_Choices_In(ChoiceStore& store)
{
    const LoadChoices kept = Kept_Load_Choices(store);
    choiceStore_ = &store;
    Set_Load_Choices(kept);
    return kept;
}

const std::vector<std::string>& FormCommands::Offered_Fit_Sizes()
{
    static const std::vector<std::string> sizes = {"480 x 272", "320 x 240", "800 x 480"};
    return sizes;
}

std::string FormCommands::Fit_On_Load(Picture& picture)
{
    if (fitNotASize_)
        return "not fitted: \"" + *fitNotASize_ +
               "\" is not a size (width x height, 1 to 5000 each)";
    if (!FitOnLoad)
        return "";
    const FitSize size = Fitted_Size(picture.Width, picture.Height, *FitOnLoad);
    if (size.Width == picture.Width && size.Height == picture.Height)
        return "";
    Picture fitted;
    fitted.Width = size.Width;
    fitted.Height = size.Height;
    fitted.Pixels.reset(static_cast<std::uint32_t*>(
        std::calloc(std::size_t(size.Width) * std::size_t(size.Height), 4)));
    if (!fitted.Pixels)
        throw std::bad_alloc();
    Fit_Pixels(picture.Canvas(), picture.Width, picture.Height, fitted.Canvas(), size,
               FitFilter::Area, TranspColor);
    const std::string text =
        "fitted from " + std::to_string(picture.Width) + " x " + std::to_string(picture.Height);
    picture = std::move(fitted);
    return text;
}

std::string FormCommands::Dither_On_Load(Picture& picture)
{
    if (!DitherOnLoad)
        return "";
    Dither_To_Map_Colours(picture.Canvas(), picture.Width, picture.Height, TranspColor);
    return "dithered";
}

void FormCommands::Redraw_Image()
{
    Expand_To_Xrgb_Image(ImgPix.Canvas(), ImgWidth, ImgHeight);
    view_.Display_Changed(false);
}
