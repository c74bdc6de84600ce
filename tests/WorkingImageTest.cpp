/*
 * Pins the shared pixel grid's size and column order, and that clearing reaches cells beyond the
 * current extent.
 */
#include "WorkingImage.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(WorkingImage, GridHasCellsZeroToFiveThousandInBothDimensions)
{
    EXPECT_EQ(sizeof PixArray, std::size_t(5001) * 5001 * 2);
    // Column-major: the cells of one column are neighbours in memory.
    EXPECT_EQ(&PixArray[7][1] - &PixArray[7][0], 1);
}

TEST(WorkingImage, ClearZeroesEveryCellWhateverTheExtent)
{
    // Two of the three cells set below lie outside this 2 x 2 extent, so a clear limited to it
    // fails.
    ImgWidth = 2;
    ImgHeight = 2;
    PixArray[0][0] = 0x1234;
    PixArray[5000][5000] = 0xFFFF;
    PixArray[4321][17] = 0x0F0F;
    Clear_Working_Image();
    EXPECT_EQ(PixArray[0][0], 0);
    EXPECT_EQ(PixArray[5000][5000], 0);
    EXPECT_EQ(PixArray[4321][17], 0);
}

}  // namespace
