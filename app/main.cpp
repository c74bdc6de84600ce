/*
 * Starts the window program, or prints help or the version and exits. main lets
 * Answer_Without_Window scan the raw arguments first and builds the toolkit, the dialogs and the
 * form only if it returns a negative value. The form needs the dialogs in its constructor, so they
 * get their parent afterwards. At most one file is opened before the event loop runs.
 */
#include "QtDialogs.h"
#include "TForm1.h"

#include <QApplication>
#include <QFileInfo>

#include <cstdio>
#include <cstring>

namespace {

const char Help[] =
    "Usage: gridmosa [--help] [--version] [FILE]\n"
    "\n"
    "Opens the Gridmosa window: load a picture (BMP, JPEG, PNG or GIF, at most\n"
    "5000 x 5000 pixels), click a pixel and Set Transparent to choose the\n"
    "transparent colour, and Save ARGB to write its map file for MMBasic beside it.\n"
    "FILE, a picture or a .map, is opened at once, as Load Image or Load ARGB\n"
    "would open it; so is a file dropped on the window.\n"
    "gridmosa-convert does the same from the command line.\n"
    "\n"
    "  -h, --help     show this help\n"
    "      --version  show the version\n"
    "\n"
    "In the window: Ctrl+wheel, Ctrl+Plus and Ctrl+Minus zoom (1/16 to 32 x),\n"
    "Ctrl+0 shows one screen pixel a cell, Ctrl+9 fits the picture to the window;\n"
    "double-click the swatch to choose a colour.\n";

// --help and --version answer before any display is needed; other arguments
// are the toolkit's (-platform, -style, ...).
int Answer_Without_Window(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        // The flush is checked as well as the write, because buffered text may fail only then, as
        // on a full disk; failure gives exit status 1.
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return std::fputs(Help, stdout) >= 0 && std::fflush(stdout) == 0 ? 0 : 1;
        if (std::strcmp(argv[i], "--version") == 0)
            return std::printf("gridmosa %s\n", GRIDMOSA_FULL_VERSION) > 0 &&
                           std::fflush(stdout) == 0
                       ? 0
                       : 1;
    }
    // Negative, so that it can't be mistaken for the exit statuses 0 and 1.
    return -1;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (const int status = Answer_Without_Window(argc, argv); status >= 0)
        return status;
    QApplication application(argc, argv);
    QtDialogs dialogs;
    TForm1 Form1(dialogs);
    dialogs.SetParent(&Form1);
    Form1.show();
    // A file named on the command line (a file manager's "Open with"): the
    // first argument that the toolkit did not take and that is no option.
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        // After "--" a name may begin with a dash: in "-- -a.png" the first argument is skipped
        // and the second is opened.
        const bool afterDashes = i > 0 && arguments[i - 1] == QLatin1String("--");
        if (afterDashes || !arguments[i].startsWith(u'-')) {
            Form1.Open_File(QFileInfo(arguments[i]).absoluteFilePath());
            break;
        }
    }
    return application.exec();
}
