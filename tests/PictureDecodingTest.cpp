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

INSTANTIATE_TEST_SUITE_P(HandWritten, PictureDecodingTest,
                         testing::ValuesIn(Hand_Written_Pictures()),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// A GIF frame of 0 x 0 pixels (its data a clear code and an end code) draws
// nothing: with the frames, its own is the screen as the frame before left
// it, after that one's disposal; as the first frame, the screen shows the
// background colour the file names, as a first frame that covers nothing.
TEST(PictureDecoding, EmptyGifFramesDrawNothing)
{
    const Bytes table = {0, 0, 0, 255, 0, 0, 0, 0, 255};  // black, red, blue
    const std::uint32_t black = 0xFF000000u, red = 0xFFFF0000u, blue = 0xFF0000FFu;
    const auto frames = [](const Bytes& gif) {
        PictureSource source(gif.data(), gif.size());
        const PictureFrames decoded = Decode_Picture_Frames(source);
        std::vector<std::vector<std::uint32_t>> shown;
        for (int i = 0; i < decoded.Count; ++i) {
            const std::uint32_t* first = decoded.Frame(i).pixels;
            shown.emplace_back(first, first + decoded.Width * decoded.Height);
        }
        return shown;
    };
    // Red over the whole screen, cleared to the background where disposed of.
    EXPECT_EQ(
        frames(Gif_Animation(2, 1, table, {{0, 0, 2, 1, 1}, {0, 0, 0, 0, 2}, {1, 0, 1, 1, 2}})),
        (std::vector<std::vector<std::uint32_t>>{{red, red}, {red, red}, {red, blue}}));
    EXPECT_EQ(
        frames(Gif_Animation(2, 1, table, {{0, 0, 2, 1, 1, 2}, {1, 0, 0, 0, 2}, {1, 0, 1, 1, 2}})),
        (std::vector<std::vector<std::uint32_t>>{{red, red}, {black, black}, {black, blue}}));
    EXPECT_EQ(frames(Gif_Animation(2, 1, table, {{0, 0, 0, 0, 1}, {1, 0, 1, 1, 2}})),
              (std::vector<std::vector<std::uint32_t>>{{black, black}, {black, blue}}));
    // The picture alone: its first frame, an empty one over the background.
    const Bytes first = Gif_Animation(2, 1, table, {{0, 0, 0, 0, 1}, {0, 0, 2, 1, 2}});
    PictureSource source(first.data(), first.size());
    const Picture picture = Decode_Picture(source);
    ASSERT_TRUE(picture.Pixels);
    EXPECT_EQ(std::vector<std::uint32_t>(picture.Canvas().pixels, picture.Canvas().pixels + 2),
              (std::vector<std::uint32_t>{black, black}));
}

// An animated PNG's frames are not read: its still image is its only frame,
// and the frames say that there are others.
TEST(PictureDecoding, AnAnimatedPngSaysItsOtherFramesAreNotRead)
{
    for (const bool animated : {false, true}) {
        const Bytes png = animated
                              ? Png_File(1, 1, 8, 0, {0, 7}, {{"acTL", {0, 0, 0, 2, 0, 0, 0, 0}}})
                              : Png_File(1, 1, 8, 0, {0, 7});
        PictureSource source(png.data(), png.size());
        const PictureFrames frames = Decode_Picture_Frames(source);
        EXPECT_EQ(frames.Count, 1);
        EXPECT_EQ(frames.FramesNotRead, animated);
    }
}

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

// The scans' work is bounded by the picture's size, not by their count: a
// 5000 x 5000 picture's AC scan may come again a few times, not dozens; a
// small picture's may come thousands of times, at little cost.
TEST(PictureDecoding, RepeatedScansAreBoundedByTheWorkTheyCost)
{
    const struct {
        int side, repeats;
        const char* refusal;
    } cases[] = {
        {5000, 8, ""},
        {5000, 50, "its scans would cost more than any picture of at most 5000 x 5000 pixels"},
        {64, 2000, ""},
        {64, 6000, "its scans would cost more than any picture of at most 5000 x 5000 pixels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.side) + " pixels a side, the scan " +
                     std::to_string(c.repeats) + " times more");
        const DecodedBytes decoded =
            Decode_Bytes(Jpeg_With_Repeated_Scan(c.side, c.side, c.repeats));
        EXPECT_EQ(decoded.refusal, c.refusal);
        if (!*c.refusal) {
            ASSERT_EQ(decoded.pixels.size(), std::size_t(c.side) * c.side);
            EXPECT_EQ(decoded.pixels[1] & 0xFF, decoded.pixels[std::size_t(c.side)] & 0xFF);
        }
    }
}

}  // namespace
