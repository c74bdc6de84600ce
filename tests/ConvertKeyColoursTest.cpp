// gridmosa-convert's line tells the pixels that a key takes for their cell
// alone: reduction to RGB565 merges colours, so -k magenta also makes
// transparent an anti-aliased edge of nearly magenta, which the user finds
// as holes in the sprite on the board.

#include "ConverterProcess.h"
#include "PictureFixtures.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <fstream>

namespace {

void Write_File(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// RGB samples of pixels given as 0xRRGGBB.
Bytes Rgb_Of(std::initializer_list<std::uint32_t> pixels)
{
    Bytes rgb;
    for (const std::uint32_t pixel : pixels)
        rgb.insert(rgb.end(),
                   {std::uint8_t(pixel >> 16), std::uint8_t(pixel >> 8), std::uint8_t(pixel)});
    return rgb;
}

TEST(ConvertKeyColoursTest, LineCountsTransparentPixelsOfOtherColours)
{
    TempFolder folder;
    // Magenta, two near magentas that reduce to its cell, red; magenta, white.
    const Bytes edge = Rgb_Of({0xFF00FF, 0xFA02FB, 0xFF0000, 0xFF00FF, 0xF803F8, 0xFFFFFF});
    Write_File(folder / "edge.png", Png_Encoded(3, 2, 2, 8, edge));
    Write_File(folder / "edge.bmp", Bmp_Encoded(3, 2, edge));
    // 4 x 2, fitted to 2 x 1: a block of magenta alone, and one of magenta
    // with a near magenta, whose mean is the key's cell but not magenta.
    Write_File(folder / "wide.png", Png_Encoded(4, 2, 2, 8,
                                                Rgb_Of({0xFF00FF, 0xFF00FF, 0xFF00FF, 0xFA02FB,
                                                        0xFF00FF, 0xFF00FF, 0xFF00FF, 0xFF00FF})));
    Write_File(folder / "plain.png", Png_Encoded(2, 1, 2, 8, Rgb_Of({0xFF00FF, 0x00FF00})));
    Write_File(folder / "alpha.png", Png_Encoded(2, 1, 6, 8, {255, 0, 255, 0, 250, 2, 251, 255}));
    const char* const many = "4 transparent; 2 of them were other colours in the picture)\n";
    const struct {
        const char* name;
        QStringList arguments;
        std::string out;
    } cases[] = {
        {"decoded row by row",
         {"-k", "magenta", "edge.png"},
         std::string("edge.png -> edge.map (3 x 2, ") + many},
        {"a BMP, bottom row first",
         {"-k", "#FF00FF", "edge.bmp"},
         std::string("edge.bmp -> edge.map (3 x 2, ") + many},
        {"decoded whole",
         {"-k", "magenta", "--check", "edge.png"},
         std::string("edge.png -> edge.map (3 x 2, ") + many},
        {"dithered: the key's pixels keep their colour",
         {"-k", "magenta", "--dither", "edge.png"},
         std::string("edge.png -> edge.map (3 x 2, ") + many},
        {"the near colour picked",
         {"-k", "@1,0", "edge.png"},
         "edge.png -> edge.map (3 x 2, 4 transparent; 3 of them were other colours in the "
         "picture)\n"},
        {"a colour with none near it",
         {"-k", "red", "edge.png"},
         "edge.png -> edge.map (3 x 2, 1 transparent)\n"},
        {"tiles",
         {"-k", "magenta", "--tiles", "3x1", "edge.png"},
         "edge.png -> edge_r0_c0.map (3 x 1, 2 transparent; 1 of them was another colour in the "
         "picture)\nedge.png -> edge_r1_c0.map (3 x 1, 2 transparent; 1 of them was another colour "
         "in the picture)\n"},
        {"fitted: a block's mean",
         {"-k", "magenta", "--fit", "2x1", "wide.png"},
         "wide.png -> wide.map (2 x 1, 2 transparent; 1 of them was another colour in the "
         "picture)\n"},
        {"exact colours only",
         {"-k", "magenta", "plain.png"},
         "plain.png -> plain.map (2 x 1, 1 transparent)\n"},
        {"the picture's own transparency",
         {"-k", "alpha", "alpha.png"},
         "alpha.png -> alpha.map (2 x 1, 1 transparent from the picture, key 0xF840 (#F80800))\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProcessResult run =
            Convert(c.arguments, QString::fromStdString(folder.Path().string()));
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_EQ(run.out.toStdString(), c.out);
    }
}

}  // namespace
