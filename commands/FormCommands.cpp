/*
 * Sets up the form's buffers, runs commands behind one guard and returns the form to its blank
 * state. Run drops a command while busy_ is set and turns exceptions into error dialogs.
 * FormCreate must come before other commands: it fills WorkDir, which Ask_For_File reads, and
 * AppTitle, which Reinit shows.
 */
#include "FormCommands.h"

#include "ColourCodecs.h"
#include "FormState.h"
#include "WorkingImage.h"

#include <exception>
#include <new>

FormCommands::FormCommands(FormView& view, TDialogs& dialogs)
    : View(ImgPix, *this, view), view_(view), dialogs_(dialogs)
{
    ImgTransparent.Resize(29, 28);
    ImgPix.Resize(740, 460);
}

void FormCommands::Run(void (FormCommands::*command)())
{
    // The lambda binds the member to this object, so both overloads share one busy check and
    // handler.
    Run([this, command] { (this->*command)(); });
}

void FormCommands::Run(const std::function<void()>& command)
{
    // While a long load paints its progress, the window takes no command.
    if (busy_)
        return;
    // bad_alloc derives from std::exception, so its handler must come first.
    try {
        command();
    } catch (const std::bad_alloc&) {
        dialogs_.ShowError("Not enough memory: the command was stopped.");
    } catch (const std::exception& error) {
        dialogs_.ShowError(error.what());
    }
}

void FormCommands::FormCreate(const std::filesystem::path& programFolder)
{
    // The folder with a separator at its end, as the dialogs are given it.
    WorkDir = (programFolder / "").make_preferred();
    F_Open.InitialDir = WorkDir;
    AppTitle = "Gridmosa : Image to STM32F7 Discovery MMBasic Map file converter "
               "version " GRIDMOSA_VERSION;
    Reinit();
}

void FormCommands::Reinit()
{
    // ImgPix keeps its current size; only its pixels are cleared, hence Display_Changed(false)
    // below.
    ImgWidth = ImgPix.Width();
    ImgHeight = ImgPix.Height();
    Clear_Working_Image();
    PictureLoaded = false;
    ImgPix.Fill(0);  // the cleared cells' colour
    view_.Display_Changed(false);
    TranspColor = 0;
    keyBefore_.reset();
    droppedBits_.clear();
    keyDropped_ = swatchDropped_ = std::nullopt;  // the usual black, which no one picked
    ImgTransparent.Fill(expand_rgb565(TranspColor));
    view_.Swatch_Changed();
    view_.Show_Caption(AppTitle);
    ShowingPictureOrMap = false;
    TransparentCells = 0;
    View.Clear();
}

bool FormCommands::Ask_For_File(const char* filter)
{
    // F_Open is reused between commands, so its settings are renewed each time.
    F_Open.InitialDir = WorkDir;
    F_Open.Filter = filter;
    F_Open.FilterIndex = 1;
    if (dialogs_.Execute(F_Open))
        return true;
    dialogs_.ShowMessage("Open file was cancelled");
    return false;
}

void FormCommands::Set_Caption(const std::filesystem::path& file)
{
    // make_preferred changes its path in place, so it works on a copy.
    const std::u8string text = std::filesystem::path(file).make_preferred().u8string();
    view_.Show_Caption(std::string(text.begin(), text.end()));
}
