#pragma once
// The commands reading pictures and maps that are not whole, and what every
// refusal must leave: pictures written for it, and the earlier picture's
// state. ReadingTest.cpp holds what any system reads alike,
// ReadingPosixTest.cpp what needs POSIX.

#include "ColourCodecs.h"
#include "CommandsFixture.h"

#include <algorithm>
#include <filesystem>
#include <string>

// A picture like a photograph: a gradient, RGB samples.
inline Bytes Photo_Rgb(int width, int height)
{
    Bytes rgb;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            rgb.insert(rgb.end(), {std::uint8_t(40 + x * 5), std::uint8_t(30 + y * 6),
                                   std::uint8_t((x * y) & 0xFF)});
    return rgb;
}

inline Bytes Cut(const Bytes& bytes, std::size_t length)
{
    return Bytes(bytes.begin(), bytes.begin() + std::ptrdiff_t(std::min(length, bytes.size())));
}

inline Bytes Joined_Bytes(Bytes first, const Bytes& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

inline bool Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

inline bool Ends_With(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class ReadingTest : public CommandsWindowTest {
protected:
    // The state every refused map must leave: that of this 2 x 1 picture.
    void Load_Earlier_Picture()
    {
        earlier = Path("earlier.bmp");
        Write_Bytes(earlier, Bmp_Encoded(2, 1, {255, 0, 0, 0, 0, 0}));
        Load_Image(earlier);
        TranspColor = 0x07E0;
        dialogs.Errors.clear();
        dialogs.Messages.clear();
    }
    void Expect_Earlier_Picture_State()
    {
        EXPECT_EQ(PixArray[0][0], 0xF800);
        EXPECT_EQ(PixArray[1][0], 0x0000);
        EXPECT_EQ(TranspColor, 0x07E0);
        EXPECT_EQ(commands.ImgPix.Width(), 2);
        EXPECT_EQ(commands.ImgPix.Height(), 1);
        EXPECT_EQ(ImgWidth, 2);
        EXPECT_EQ(ImgHeight, 1);
        EXPECT_EQ(Shown(0, 0), 0x000000F8u);
        EXPECT_EQ(Caption(), Shown_Path(earlier));
    }
    // The state of a picture that could not be decoded: cleared and black.
    void Expect_Refused_Picture(const std::filesystem::path& path, const std::string& reason)
    {
        ASSERT_EQ(dialogs.Errors.size(), 1u);
        EXPECT_TRUE(Has(dialogs.Errors[0], Shown_Path(path))) << dialogs.Errors[0];
        EXPECT_TRUE(Has(dialogs.Errors[0], reason)) << dialogs.Errors[0];
        EXPECT_TRUE(dialogs.Messages.empty());
        EXPECT_EQ(ImageFileName, path);
        EXPECT_EQ(Caption(), AppTitle);
        EXPECT_EQ(TranspColor, 0);
        for (int y = 0; y < commands.ImgPix.Height(); ++y)
            for (int x = 0; x < commands.ImgPix.Width(); ++x)
                ASSERT_EQ(commands.ImgPix.Pixel(x, y), 0u) << x << "," << y;
        for (int x = 0; x < ImgWidth; ++x)
            for (int y = 0; y < ImgHeight; ++y)
                ASSERT_EQ(PixArray[x][y], 0) << x << "," << y;
    }

    std::filesystem::path earlier;
};
