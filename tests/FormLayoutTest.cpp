// The form's one layout: the places both windows give their controls, at the
// size a window opens with and at any size and scaling it is made.

#include "FormLayout.h"

#include <gtest/gtest.h>

#include <ostream>

std::ostream& operator<<(std::ostream& out, const LayoutBox& box)
{
    return out << "{" << box.Left << ", " << box.Top << ", " << box.Width << ", " << box.Height
               << "}";
}

namespace {

TEST(FormLayout, OpensWithTheFormsPlacesAtEveryScaling)
{
    struct Case {
        int dpi;
        FormPlaces expected;
    };
    const Case cases[] = {
        {96,
         {{8, 8, 789, 47},
          {8, 57, 789, 500},
          {8, 586, 783, 22},
          {8, 560, 200, 21},
          {216, 560, 44, 21},
          {262, 558, 100, 23},
          {372, 560, 70, 21}}},
        // 150 %: every length scaled, rounded to the nearest pixel.
        {144,
         {{12, 12, 1184, 71},
          {12, 86, 1184, 750},
          {12, 879, 1175, 33},
          {12, 840, 300, 32},
          {324, 840, 66, 32},
          {393, 837, 150, 35},
          {558, 840, 105, 32}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        const FormPlaces places = Form_Places(Scale_To_Dpi(FormLayout::ClientWidth, c.dpi),
                                              Scale_To_Dpi(FormLayout::ClientHeight, c.dpi), c.dpi);
        EXPECT_EQ(places.Panel, c.expected.Panel);
        EXPECT_EQ(places.View, c.expected.View);
        EXPECT_EQ(places.Status, c.expected.Status);
        EXPECT_EQ(places.TransparentFromPicture, c.expected.TransparentFromPicture);
        EXPECT_EQ(places.FitOnLoad, c.expected.FitOnLoad);
        EXPECT_EQ(places.FitSize, c.expected.FitSize);
        EXPECT_EQ(places.DitherOnLoad, c.expected.DitherOnLoad);
    }
}

// However the window is sized, down to its minimum: the view takes what is
// left, the row of choices sits between it and the status bar, and the parts
// keep their margins to the client area's sides exactly.
TEST(FormLayout, PartsFollowTheWindowAndKeepTheirMargins)
{
    for (const int dpi : {96, 120, 144, 168, 192})
        for (const int width : {FormLayout::MinimumWidth, 799, 1000, 1917})
            for (const int height : {FormLayout::MinimumHeight, 612, 777, 1080}) {
                const int w = Scale_To_Dpi(width, dpi), h = Scale_To_Dpi(height, dpi);
                SCOPED_TRACE(::testing::Message() << dpi << " dpi, " << w << " x " << h);
                const FormPlaces p = Form_Places(w, h, dpi);
                const auto at = [dpi](int pixels) { return Scale_To_Dpi(pixels, dpi); };
                EXPECT_EQ(p.Panel.Left + p.Panel.Width, w - at(2));
                EXPECT_EQ(p.View.Left + p.View.Width, w - at(2));
                EXPECT_EQ(p.Status.Left + p.Status.Width, w - at(8));
                EXPECT_EQ(p.Status.Top + p.Status.Height, h - at(4));
                EXPECT_GT(p.View.Height, 0);
                for (const LayoutBox& choice :
                     {p.TransparentFromPicture, p.FitOnLoad, p.FitSize, p.DitherOnLoad}) {
                    EXPECT_GT(choice.Top, p.View.Top + p.View.Height);
                    EXPECT_LT(choice.Top + choice.Height, p.Status.Top);
                    EXPECT_LE(choice.Left + choice.Width, w);
                }
            }
}

}  // namespace
