/*
 * Checks the conversion between 32-bit XRGB pixel buffers and the 16-bit RGB565 cells of the
 * shared PixArray, indexed by column, then row. Packing fills the cells and also rewrites the
 * caller's pixels in the reduced colours, so expanding the cells afterwards must give the same
 * buffer. PixArray outlives each test, so tests that inspect cells clear it first.
 */
#include "ColourCodecs.h"
#include "ImageTransfer.h"
#include "WorkingImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

constexpr std::uint32_t Marker = 0xDEADBEEF;

TEST(PackXrgbImage, StoresPixelXYInColumnXRowY)
{
    Clear_Working_Image();
    // 3 x 2 with a padded line of 4 words: a swapped width and height or row
    // order shows, and the padding must stay untouched.
    std::vector<std::uint32_t> pixels = {
        0xFFFF0000, 0xFF00FF00, 0xFF0000FF, Marker, 0x00FFFFFF, 0xFF070307, 0xFF080408, Marker,
    };
    Pack_Xrgb_Image({pixels.data(), 4}, 3, 2);

    EXPECT_EQ(PixArray[0][0], 0xF800);
    EXPECT_EQ(PixArray[1][0], 0x07E0);
    EXPECT_EQ(PixArray[2][0], 0x001F);
    EXPECT_EQ(PixArray[0][1], 0xFFFF);  // alpha is ignored
    // 0xFF070307 is one below the first step each channel keeps, so it packs to 0; 0xFF080408
    // reaches that step in all three: 0x0800 + 0x0020 + 0x0001 = 0x0821.
    EXPECT_EQ(PixArray[1][1], 0x0000);
    EXPECT_EQ(PixArray[2][1], 0x0821);
    EXPECT_EQ(PixArray[3][0], 0);  // outside the image
    EXPECT_EQ(PixArray[0][2], 0);

    // Dropped low bits come back as zeros, so white turns into F8FCF8, and alpha becomes FF even
    // where it was 00.
    const std::vector<std::uint32_t> displayed = {
        0xFFF80000, 0xFF00FC00, 0xFF0000F8, Marker, 0xFFF8FCF8, 0xFF000000, 0xFF080408, Marker,
    };
    EXPECT_EQ(pixels, displayed);
}

TEST(ExpandToXrgbImage, PaintsCellXYAtPixelXY)
{
    Clear_Working_Image();
    PixArray[0][0] = 0xF800;
    PixArray[2][0] = 0x001F;
    PixArray[1][1] = 0xFFFF;
    std::vector<std::uint32_t> pixels(8, Marker);
    Expand_To_Xrgb_Image({pixels.data(), 4}, 3, 2);
    const std::vector<std::uint32_t> expected = {
        0xFFF80000, 0xFF000000, 0xFF0000F8, Marker, 0xFF000000, 0xFFF8FCF8, 0xFF000000, Marker,
    };
    EXPECT_EQ(pixels, expected);
}

// Sizes that cut tiles at odd places, including the largest.
TEST(PackXrgbImage, RoundTripsThroughExpansionAtTileEdges)
{
    const int sizes[][2] = {{1, 1}, {63, 65}, {130, 7}, {129, 200}, {5000, 3}, {2, 5000}};
    std::mt19937 random(1234);
    for (const auto& size : sizes) {
        const int width = size[0], height = size[1];
        SCOPED_TRACE(testing::Message() << width << " x " << height);
        Clear_Working_Image();
        std::vector<std::uint32_t> source(std::size_t(width) * height);
        for (auto& pixel : source)
            pixel = random();
        // Packing overwrites its buffer, so source stays intact for the cell check below.
        std::vector<std::uint32_t> reduced = source;
        Pack_Xrgb_Image({reduced.data(), width}, width, height);

        std::vector<std::uint32_t> painted(source.size(), Marker);
        Expand_To_Xrgb_Image({painted.data(), width}, width, height);
        ASSERT_EQ(painted, reduced);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const std::uint32_t pixel = source[std::size_t(y) * width + x];
                ASSERT_EQ(PixArray[x][y], xrgb32_to_rgb565(pixel)) << x << "," << y;
            }
        // At width or height 5000 these read index 5000, so PixArray needs room beyond the largest
        // image.
        EXPECT_EQ(PixArray[width][0], 0);
        EXPECT_EQ(PixArray[0][height], 0);
    }
}

TEST(PackXrgbImage, RefusesSizesOutsideTheGrid)
{
    // With one pixel of storage, a bad size must be refused before any pixel is touched.
    std::uint32_t pixel = 0;
    EXPECT_THROW(Pack_Xrgb_Image({&pixel, 1}, 5001, 1), std::invalid_argument);
    EXPECT_THROW(Pack_Xrgb_Image({&pixel, 1}, 1, -1), std::invalid_argument);
    EXPECT_THROW(Expand_To_Xrgb_Image({&pixel, 1}, 1, 5001), std::invalid_argument);
    EXPECT_NO_THROW(Pack_Xrgb_Image({&pixel, 1}, 0, 0));
}

}  // namespace
