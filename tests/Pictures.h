#pragma once
// Picture files made by the tests themselves.

#include <QImage>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// Saves image at path in format ("PNG", "BMP", "JPG"), written as Encoded writes it.
void Save_Picture(const QImage& image, const QString& path, const char* format, int quality = -1);

// An image of the given size and format filled with one colour.
QImage Filled(int width, int height, QRgb colour, QImage::Format format = QImage::Format_RGB32);

// The 2 x 1 picture many tests start from: opaque red, then black (the
// default key, so transparent in its map).
QImage Red_Black();

// A picture of smooth gradients that every decoder keeps apart from noise.
QImage Photo(int width, int height);

// Seeded noise: nearly every pixel a colour of its own, the same for a seed.
QImage Noise(int width, int height, std::uint32_t seed);

// A palette image of rows of QRgb values, one table entry per distinct colour.
QImage Indexed(const std::vector<std::vector<QRgb>>& rows);

// An image from rows of QRgb values.
QImage From_Rows(const std::vector<std::vector<QRgb>>& rows,
                 QImage::Format format = QImage::Format_ARGB32);

// Writes a GIF89a with a palette of up to four colours and one index per pixel
// (row by row); transparentIndex marks one palette entry transparent.
void Write_Gif(const QString& path, int width, int height, const std::vector<QRgb>& palette,
               const std::vector<std::uint8_t>& indices,
               std::optional<std::uint8_t> transparentIndex = std::nullopt);

// The bytes of image in format ("PNG", "BMP", "JPG"), written by libpng, libjpeg
// and by hand for BMP (PictureFixtures.h), never by Qt's encoders: a PNG of
// the kind the image's format calls for (palette with its alphas, grey,
// 16-bit, with alpha, or RGB), a JPEG at quality (75 when -1), a 24-bit BMP.
QByteArray Encoded(const QImage& image, const char* format, int quality = -1);

// Writes bytes to path; fails the test if it cannot.
void Write_File(const QString& path, const QByteArray& bytes);
