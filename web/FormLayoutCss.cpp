// Writes the page's layout properties from the form's layout table, the one
// the Qt and the Win32 windows place their controls by: the page's style
// sheet sizes the buttons, the swatch and the view with them, and puts the
// picture where the windows put it.
//
//   form-layout-css <layout.css>      (run under Node at build time)

#include "FormLayout.h"

#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: form-layout-css <layout.css>\n");
        return 2;
    }
    using namespace FormLayout;
    const FormPlaces places = Form_Places(ClientWidth, ClientHeight);
    std::FILE* file = std::fopen(argv[1], "w");
    if (!file) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(file,
                 "/* Written at build time from the form's layout table, as the windows place */\n"
                 "/* their controls: edit that table, not this file. */\n"
                 ":root {\n"
                 "  --button-width: %dpx;\n"
                 "  --button-height: %dpx;\n"
                 "  --button-gap: %dpx;\n"
                 "  --swatch-width: %dpx;\n"
                 "  --swatch-height: %dpx;\n"
                 "  --display-left: %dpx;\n"
                 "  --display-top: %dpx;\n"
                 "  --view-height: %dpx;\n"
                 "}\n",
                 ButtonWidth, ButtonHeight, ButtonLefts[2] - ButtonLefts[1] - ButtonWidth,
                 Swatch.Width, Swatch.Height, DisplayLeft, DisplayTop, places.View.Height);
    const bool written = !std::ferror(file);
    if (std::fclose(file) != 0 || !written) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
