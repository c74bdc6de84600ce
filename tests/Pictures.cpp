/*
 * Turns QImages into picture files for the tests and builds the images that go into them. Encoded
 * picks a writer by format name: PNG bytes come from Png_Of, which chooses the PNG kind from the
 * image's format, while JPEG and BMP bytes come from the plain RGB samples that Rgb_Samples
 * extracts. Save_Picture passes the result to Write_File. Write_Gif skips Encoded and assembles
 * its bytes by hand, LZW codes included, before ending in Write_File too. The image builders use
 * no clock or random source, so the same arguments give the same pixels.
 */
#include "Pictures.h"

#include "PictureFixtures.h"

#include <QFile>

#include <gtest/gtest.h>

#include <string>

namespace {

// The image's colours as RGB samples, row by row from the top.
Bytes Rgb_Samples(const QImage& image)
{
    Bytes rgb;
    rgb.reserve(std::size_t(image.width()) * std::size_t(image.height()) * 3);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // pixel() converts from the image's own format, looking up palette colours; alpha is
            // dropped here, not blended in.
            const QRgb pixel = image.pixel(x, y);
            rgb.insert(rgb.end(), {std::uint8_t(qRed(pixel)), std::uint8_t(qGreen(pixel)),
                                   std::uint8_t(qBlue(pixel))});
        }
    return rgb;
}

// A PNG of the kind the image's format calls for: palette (with its
// alphas), grey, 16-bit, with alpha, or RGB.
Bytes Png_Of(const QImage& image)
{
    const int width = image.width(), height = image.height();
    Bytes samples;
    // The order of these tests matters: a palette image with see-through colours also reports an
    // alpha channel, and so does a 16-bit image with alpha, so both must be caught before the
    // 8-bit alpha branch below.
    if (image.format() == QImage::Format_Indexed8) {
        Bytes palette, alphas;
        for (const QRgb colour : image.colorTable()) {
            palette.insert(palette.end(), {std::uint8_t(qRed(colour)), std::uint8_t(qGreen(colour)),
                                           std::uint8_t(qBlue(colour))});
            alphas.push_back(std::uint8_t(qAlpha(colour)));
        }
        // A tRNS chunk may be shorter than the palette, and entries past its end count as opaque.
        // Alphas 0, 255, 255 shrink to a single 0; a fully opaque palette leaves none, and so no
        // chunk.
        while (!alphas.empty() && alphas.back() == 255)
            alphas.pop_back();
        // Qt pads scan lines to four bytes, so just width bytes of each are taken: a row 3 pixels
        // wide occupies 4.
        for (int y = 0; y < height; ++y)
            samples.insert(samples.end(), image.constScanLine(y), image.constScanLine(y) + width);
        return Png_Encoded(width, height, 3, 8, samples, palette, alphas);
    }
    if (image.format() == QImage::Format_Grayscale8) {
        for (int y = 0; y < height; ++y)
            samples.insert(samples.end(), image.constScanLine(y), image.constScanLine(y) + width);
        return Png_Encoded(width, height, 0, 8, samples);
    }
    if (image.depth() == 64) {
        // 16 bits a sample, big-endian.
        const bool alpha = image.hasAlphaChannel();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // Read through QColor because pixel() would cut each channel to 8 bits.
                const QRgba64 pixel = image.pixelColor(x, y).rgba64();
                const std::uint16_t channels[4] = {pixel.red(), pixel.green(), pixel.blue(),
                                                   pixel.alpha()};
                // The number of channels written must agree with the colour type passed below:
                // four for 6, three for 2. A channel of 0x1234 goes out as 0x12, 0x34.
                for (int c = 0; c < (alpha ? 4 : 3); ++c)
                    samples.insert(samples.end(),
                                   {std::uint8_t(channels[c] >> 8), std::uint8_t(channels[c])});
            }
        return Png_Encoded(width, height, alpha ? 6 : 2, 16, samples);
    }
    if (image.hasAlphaChannel()) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const QRgb pixel = image.pixel(x, y);  // not premultiplied
                samples.insert(samples.end(),
                               {std::uint8_t(qRed(pixel)), std::uint8_t(qGreen(pixel)),
                                std::uint8_t(qBlue(pixel)), std::uint8_t(qAlpha(pixel))});
            }
        return Png_Encoded(width, height, 6, 8, samples);
    }
    return Png_Encoded(width, height, 2, 8, Rgb_Samples(image));
}

}  // namespace

void Save_Picture(const QImage& image, const QString& path, const char* format, int quality)
{
    Write_File(path, Encoded(image, format, quality));
}

QImage Red_Black()
{
    return From_Rows({{qRgb(255, 0, 0), qRgb(0, 0, 0)}});
}

QImage Photo(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // qRgb keeps the low 8 bits of each channel, so gradients wrap in larger pictures: red is 255
    // at x = 43 and 4 at x = 44.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(40 + x * 5, 30 + y * 6, (x * y) & 0xFF));
    return image;
}

QImage Noise(int width, int height, std::uint32_t seed)
{
    QImage noise(width, height, QImage::Format_RGB32);
    std::uint32_t state = seed;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Unsigned arithmetic wraps at 32 bits, which this generator relies on. The colour is
            // taken from the upper 24 bits, as the lowest bits repeat after short cycles.
            state = state * 1664525u + 1013904223u;
            reinterpret_cast<QRgb*>(noise.scanLine(y))[x] = 0xFF000000u | (state >> 8);
        }
    return noise;
}

QImage Indexed(const std::vector<std::vector<QRgb>>& rows)
{
    // Needs at least one row, and no row shorter than the first, whose length sets the width.
    QImage image(int(rows.front().size()), int(rows.size()), QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Entries stand in order of first appearance: red, black, red gives the table red,
            // black and the indices 0, 1, 0. An index is one byte, so at most 256 distinct colours
            // fit.
            if (!table.contains(rows[y][x]))
                table.append(rows[y][x]);
            image.scanLine(y)[x] = std::uint8_t(table.indexOf(rows[y][x]));
        }
    image.setColorTable(table);
    return image;
}

QImage Filled(int width, int height, QRgb colour, QImage::Format format)
{
    QImage image(width, height, format);
    // A QRgb is a plain unsigned integer, so this is the fill that takes a raw pixel value, not a
    // colour to convert; it suits formats laid out like QRgb.
    image.fill(colour);
    return image;
}

QImage From_Rows(const std::vector<std::vector<QRgb>>& rows, QImage::Format format)
{
    // Built directly so that the table's order follows the rows, not a conversion's choice.
    if (format == QImage::Format_Indexed8)
        return Indexed(rows);
    // ARGB32 holds any QRgb exactly, alpha included, so the one conversion at the end is the sole
    // place where values can change.
    QImage image(int(rows.front().size()), int(rows.size()), QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, rows[y][x]);
    return image.convertToFormat(format);
}

namespace {

void Put16(QByteArray& out, int value)
{
    // Low byte first, as GIF stores its sizes: 320 becomes 0x40, 0x01.
    out.append(char(value & 0xFF)).append(char((value >> 8) & 0xFF));
}

}  // namespace

void Write_File(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A failed assertion leaves this function alone; the caller runs on with the failure recorded.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

QByteArray Encoded(const QImage& image, const char* format, int quality)
{
    // Written by the field's own libraries (and by hand for BMP), not by Qt:
    // what the tests expect of a file does not hang on a toolkit's encoders.
    const std::string kind = format;
    Bytes file;
    if (kind == "PNG")
        file = Png_Of(image);
    else if (kind == "JPG" || kind == "JPEG")
        file = Jpeg_Encoded(image.width(), image.height(), quality < 0 ? 75 : quality,
                            Rgb_Samples(image));
    else if (kind == "BMP")
        file = Bmp_Encoded(image.width(), image.height(), Rgb_Samples(image));
    else
        ADD_FAILURE() << "no writer for " << format;
    // An unknown format leaves the bytes empty, so it is reported here as well and an empty array
    // is returned.
    EXPECT_FALSE(file.empty()) << format;
    return QByteArray(reinterpret_cast<const char*>(file.data()), qsizetype(file.size()));
}

void Write_Gif(const QString& path, int width, int height, const std::vector<QRgb>& palette,
               const std::vector<std::uint8_t>& indices,
               std::optional<std::uint8_t> transparentIndex)
{
    QByteArray gif("GIF89a");
    Put16(gif, width);
    Put16(gif, height);
    gif.append(char(0x91)).append(char(0)).append(char(0));  // 4-entry global table
    // The header promises four entries whatever the palette holds: missing ones are written black,
    // and those past the fourth are ignored.
    for (int i = 0; i < 4; ++i) {
        const QRgb colour = i < int(palette.size()) ? palette[i] : 0;
        gif.append(char(qRed(colour))).append(char(qGreen(colour))).append(char(qBlue(colour)));
    }
    // The length is given because the string holds zero bytes, at which a plain append would stop.
    if (transparentIndex)
        gif.append("\x21\xF9\x04\x01\x00\x00", 6).append(char(*transparentIndex)).append('\0');
    gif.append(char(0x2C));
    Put16(gif, 0);
    Put16(gif, 0);
    Put16(gif, width);
    Put16(gif, height);
    gif.append('\0');

    // LZW with 3-bit codes: a clear code before every two pixels keeps the
    // table from growing past 3 bits, so each pixel is its own code.
    constexpr int MinCodeSize = 2, Clear = 4, End = 5;
    QByteArray data;
    std::uint32_t bits = 0;
    int bitCount = 0;
    // Codes fill each byte from its low bit up. Codes 4, 1, 0 make nine bits: the byte 0x0C goes
    // out and one bit waits for the next code.
    auto put_code = [&](int code) {
        bits |= std::uint32_t(code) << bitCount;
        bitCount += 3;
        while (bitCount >= 8) {
            data.append(char(bits & 0xFF));
            bits >>= 8;
            bitCount -= 8;
        }
    };
    for (std::size_t i = 0; i < indices.size(); ++i) {
        if (i % 2 == 0)
            put_code(Clear);
        // Indices must be 0 to 3, since 4 and 5 would be read as the clear and end codes.
        put_code(indices[i]);
    }
    put_code(End);
    if (bitCount > 0)
        data.append(char(bits & 0xFF));

    gif.append(char(MinCodeSize));
    // A data block's length is a single byte, so 300 bytes are split into blocks of 255 and 45;
    // the zero length after the loop ends the list.
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        gif.append(char(block.size())).append(block);
    }
    gif.append('\0').append(';');
    Write_File(path, gif);
}
