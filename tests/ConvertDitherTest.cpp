// gridmosa-convert --dither, run as a program: a gradient's map keeps its
// shades where the plain map darkens them, the key stays exact with either
// kind of key, and a picture gives the same map on every run, in batches of
// any size, and whether it is dithered as it is decoded or once whole.

#include "ColourCodecs.h"
#include "ConverterProcess.h"
#include "Pictures.h"
#include "TempFolder.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

class ConvertDitherTest : public testing::Test {
protected:
    QString Path(const std::string& name) const
    {
        return QString::fromStdString((folder / name).string());
    }
    ProcessResult Run(const QStringList& arguments)
    {
        return Convert(arguments, QString::fromStdString(folder.Path().string()));
    }
    // The map's pixel (x, y): its colour as shown, and whether it is transparent.
    struct Shown {
        std::uint32_t colour;
        bool transparent;
    };
    Shown Map_Pixel(const Bytes& map, int x, int y) const
    {
        const int width = map[0] | map[1] << 8;
        const std::size_t at = 4 + 2 * (std::size_t(y) * std::size_t(width) + std::size_t(x));
        const auto word = std::uint16_t(map[at] | map[at + 1] << 8);
        return {expand_rgb565(argb1555_to_rgb565(word)), argb1555_is_transparent(word)};
    }

    TempFolder folder;
};

// A horizontal 8-bit gradient from 0 to 255 over 1024 pixels. A map shows at
// most 248 (31 times 8): blocks whose source lies above come only that close.
TEST_F(ConvertDitherTest, GradientKeepsItsBlockMeans)
{
    constexpr int Width = 1024, Height = 64;
    QImage gradient(Width, Height, QImage::Format_RGB32);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            const int v = x * 255 / (Width - 1);
            gradient.setPixel(x, y, qRgb(v, v, v));
        }
    Save_Picture(gradient, Path("gradient.png"), "PNG");
    ASSERT_EQ(Run({"-k", "none", "-o", "plain.map", "gradient.png"}).status, 0);
    const ProcessResult dithered =
        Run({"-k", "none", "--dither", "-o", "dithered.map", "gradient.png"});
    ASSERT_EQ(dithered.status, 0) << dithered.err.toStdString();
    const Bytes plain = Read_Bytes(folder / "plain.map"), map = Read_Bytes(folder / "dithered.map");
    ASSERT_EQ(map.size(), 4u + 2 * Width * Height);

    double worst = 0;
    for (int by = 0; by < Height / 8; ++by)
        for (int bx = 0; bx < Width / 8; ++bx) {
            double source = 0, plainMean = 0, mean = 0;
            for (int y = by * 8; y < by * 8 + 8; ++y)
                for (int x = bx * 8; x < bx * 8 + 8; ++x) {
                    source += qRed(gradient.pixel(x, y)) / 64.0;
                    for (int c = 0; c < 3; ++c) {  // red, green and blue alike
                        plainMean += ((Map_Pixel(plain, x, y).colour >> (8 * c)) & 0xFF) / 192.0;
                        mean += ((Map_Pixel(map, x, y).colour >> (8 * c)) & 0xFF) / 192.0;
                    }
                }
            EXPECT_LT(plainMean, source) << "plain, block " << bx << ", " << by;
            const double deviation = std::abs(mean - std::min(source, 248.0));
            worst = std::max(worst, deviation);
            EXPECT_LE(deviation, 1.0) << "dithered, block " << bx << ", " << by;
        }
    std::printf("dithered map's block means: within %.3f levels of the source's\n", worst);
}

// The key and colours one step from it, and shades between that dithering
// could carry onto it: exactly the pixels whose plain reduction is the key are
// transparent, with the key given as a colour and as a pixel.
TEST_F(ConvertDitherTest, ExactlyTheKeysPixelsAreTransparent)
{
    const QRgb key = qRgb(64, 128, 64);
    QImage picture(48, 40, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const int kind = (x * 7 + y * 3) % 6, wobble = (x + y) % 5 - 2;
            picture.setPixel(x, y,
                             kind == 0   ? key
                             : kind == 1 ? qRgb(72, 128, 64)
                             : kind == 2 ? qRgb(64, 120, 64)
                             : kind == 3 ? qRgb(64, 128, 72)
                             : kind == 4 ? qRgb(64 + wobble, 128 + wobble, 64)
                                         : qRgb(60, 131, 66 + wobble));
        }
    picture.setPixel(0, 0, key);
    Save_Picture(picture, Path("keyed.png"), "PNG");
    const std::uint16_t keyCell = pack_rgb565(64, 128, 64);
    int keyPixels = 0;
    for (const QStringList& keyArguments :
         {QStringList{"-k", "#408040"}, QStringList{"-k", "@0,0"}}) {
        SCOPED_TRACE(keyArguments.join(' ').toStdString());
        const ProcessResult run = Run(keyArguments + QStringList{"--dither", "keyed.png"});
        ASSERT_EQ(run.status, 0) << run.err.toStdString();
        const Bytes map = Read_Bytes(folder / "keyed.map");
        keyPixels = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb pixel = picture.pixel(x, y);
                const bool reducesToKey =
                    pack_rgb565(std::uint8_t(qRed(pixel)), std::uint8_t(qGreen(pixel)),
                                std::uint8_t(qBlue(pixel))) == keyCell;
                keyPixels += reducesToKey;
                EXPECT_EQ(Map_Pixel(map, x, y).transparent, reducesToKey) << x << ", " << y;
            }
    }
    EXPECT_GT(keyPixels, 200);
    EXPECT_LT(keyPixels, 48 * 40 - 200);
}

// The same picture, the same map: run again, and converted alone or among
// others several at a time.
TEST_F(ConvertDitherTest, SameMapOnEveryRunAndInBatchesOfAnySize)
{
    QStringList pictures;
    for (int i = 0; i < 9; ++i) {
        pictures << QStringLiteral("p%1.png").arg(i);
        Save_Picture(Noise(300 + 17 * i, 200 + 5 * i, std::uint32_t(i)),
                     Path(pictures.back().toStdString()), "PNG");
    }
    const auto maps = [&] {
        std::vector<Bytes> all;
        for (int i = 0; i < 9; ++i)
            all.push_back(Read_Bytes(folder / QStringLiteral("p%1.map").arg(i).toStdString()));
        return all;
    };
    ASSERT_EQ(Run(QStringList{"--dither", "-q"} + pictures).status, 0);
    const std::vector<Bytes> together = maps();
    ASSERT_EQ(Run(QStringList{"--dither", "-q"} + pictures).status, 0);
    EXPECT_EQ(maps(), together);
    for (const QString& picture : pictures)
        ASSERT_EQ(Run({"--dither", "-q", picture}).status, 0);
    EXPECT_EQ(maps(), together);
    // --check holds each picture whole and dithers it in one piece; the
    // others dither the rows as the decoder hands them over, on another thread.
    ASSERT_EQ(Run(QStringList{"--dither", "--check", "-q"} + pictures).status, 0);
    EXPECT_EQ(maps(), together);
    ASSERT_EQ(Run(QStringList{"-q"} + pictures).status, 0);
    EXPECT_NE(maps(), together) << "dithering changed no map";
}

}  // namespace
