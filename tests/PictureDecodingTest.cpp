// The decoders on hand-written files: what each shows, pixel for pixel, and
// what each refuses because a pixel would have to be made up.

#include "HandWrittenPictures.h"
#include "PictureFixtures.h"
#include "PictureReader.h"

#include <gtest/gtest.h>

#include <string>

// Found by argument-dependent lookup: a case is shown by its name.
void PrintTo(const HandWrittenPicture& c, std::ostream* out)
{
    *out << c.name;
}

namespace {

using Case = HandWrittenPicture;

class PictureDecodingTest : public testing::TestWithParam<Case> {};

TEST_P(PictureDecodingTest, ShowsStoredColoursOrRefuses)
{
    const Case& c = GetParam();
    const DecodedBytes result = Decode_Bytes(c.file);
    EXPECT_EQ(result.refusal, c.refusal);
    if (!c.refusal.empty())
        return;
    EXPECT_EQ(result.width, c.width);
    EXPECT_EQ(result.height, c.height);
    EXPECT_EQ(result.pixels, c.pixels);
}

INSTANTIATE_TEST_SUITE_P(HandWritten, PictureDecodingTest, testing::ValuesIn(Hand_Written_Pictures()),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(PictureDecoding, OversizedPicturesAreNotDecoded)
{
    for (const Bytes& file : {Bmp_File(Bmp_Info(5001, 1, 24), {}, {}), Png_File(1, 5001, 8, 0, {}),
                              Gif_File(5001, 1, {0, 0, 0, 1, 1, 1}, 2, {})}) {
        PictureSource source(file.data(), file.size());
        bool decoding = false;
        const Picture picture = Decode_Picture(source, [&] { decoding = true; });
        EXPECT_TRUE(picture.TooLarge);
        EXPECT_FALSE(picture.Pixels);
        EXPECT_FALSE(decoding);
    }
}

}  // namespace
