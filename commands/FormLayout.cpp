#include "FormLayout.h"

#include <algorithm>

namespace {

// Below the view: the row of choices, the status bar, and the margins
// around them.
constexpr int ChoicesHeight = 21, StatusHeight = 22;
constexpr int BelowView = 31 + ChoicesHeight + 3;
constexpr int ViewTop = 57;

}  // namespace

int Scale_To_Dpi(int pixels, int dpi)
{
    const long long scaled = (long long)pixels * dpi;
    return int(scaled >= 0 ? (scaled + 48) / 96 : -((-scaled + 48) / 96));
}

FormPlaces Form_Places(int width, int height, int dpi)
{
    const auto at = [dpi](int pixels) { return Scale_To_Dpi(pixels, dpi); };
    const auto box = [&](int left, int top, int boxWidth, int boxHeight) {
        return LayoutBox{at(left), top, at(boxWidth), at(boxHeight)};
    };
    // Whatever is not scaled here is measured from the client area's sides
    // in its own pixels, so that the parts meet them exactly.
    FormPlaces places;
    const int across = std::max(0, width - at(10));
    places.Panel = {at(8), at(8), across, at(47)};
    places.View = {at(8), at(ViewTop), across, std::max(0, height - at(ViewTop + BelowView))};
    const int choices = height - at(BelowView);
    places.TransparentFromPicture = box(8, choices + at(3), 200, ChoicesHeight);
    places.FitOnLoad = box(216, choices + at(3), 44, ChoicesHeight);
    places.FitSize = box(262, choices + at(1), 100, ChoicesHeight + 2);
    places.DitherOnLoad = box(372, choices + at(3), 70, ChoicesHeight);
    places.Status = {at(8), height - at(StatusHeight + 4), std::max(0, width - at(16)),
                     at(StatusHeight)};
    return places;
}
