/*
 * Checks that a string of alternating labels and patterns, split by "|", becomes one Qt name
 * filter per pair, in order.
 */
#include "QtDialogs.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(QtFilters, TurnsLabelPatternPairsIntoQtFilters)
{
    EXPECT_EQ(Qt_Filters("Bitmap|*.bmp|Jpeg|*.jpg|Portable Network Graphic|*.png|GIF|*.gif"),
              (QStringList{"Bitmap (*.bmp)", "Jpeg (*.jpg)", "Portable Network Graphic (*.png)",
                           "GIF (*.gif)"}));
    EXPECT_EQ(Qt_Filters("Map File|*.map"), QStringList{"Map File (*.map)"});
    // Qt separates patterns inside the parentheses by spaces, so the ";" must not survive.
    EXPECT_EQ(Qt_Filters("Jpeg|*.jpg;*.jpeg"), QStringList{"Jpeg (*.jpg *.jpeg)"});
    // A label left without its pattern gives an empty list, not a filter with empty parentheses.
    EXPECT_EQ(Qt_Filters("label without pattern"), QStringList{});
}

}  // namespace
