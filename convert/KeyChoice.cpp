#include "KeyChoice.h"

#include "ColourCodecs.h"

#include <QRegularExpression>

#include <vector>

std::optional<KeyChoice> Parse_Key(const QString& text)
{
    KeyChoice choice;
    if (text.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0) {
        choice.What = KeyChoice::Kind::None;
        return choice;
    }
    static const QRegularExpression colour(QStringLiteral("^#?([0-9A-Fa-f]{6})$"));
    static const QRegularExpression pixel(QStringLiteral("^@(\\d{1,5}),(\\d{1,5})$"));
    if (const auto match = colour.match(text); match.hasMatch()) {
        const unsigned rgb = match.captured(1).toUInt(nullptr, 16);
        // Reduced as a picked colour is: by truncation to RGB565.
        choice.Colour =
            pack_rgb565(std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb));
        return choice;
    }
    if (const auto match = pixel.match(text); match.hasMatch()) {
        choice.What = KeyChoice::Kind::Pixel;
        choice.X = match.captured(1).toInt();
        choice.Y = match.captured(2).toInt();
        return choice;
    }
    return std::nullopt;
}

std::optional<std::uint16_t> Resolve_Key(const KeyChoice& choice, const XrgbCanvas& pixels,
                                         int width, int height, QString& reason)
{
    switch (choice.What) {
    case KeyChoice::Kind::Colour:
        return choice.Colour;
    case KeyChoice::Kind::Pixel:
        // A click there and Set Transparent: the swatch shows the cell's
        // expansion, and packing it gives the cell back, the pixel's own cell.
        if (choice.X >= width || choice.Y >= height) {
            reason = QStringLiteral("the key pixel (%1, %2) is outside the %3 x %4 picture")
                         .arg(choice.X)
                         .arg(choice.Y)
                         .arg(width)
                         .arg(height);
            return std::nullopt;
        }
        return xrgb32_to_rgb565(pixels.pixels[choice.Y * pixels.wordsPerLine + choice.X]);
    case KeyChoice::Kind::None: {
        // A colour that no cell holds makes no pixel transparent.
        std::vector<bool> used(65536, false);
        for (int y = 0; y < height; ++y) {
            const std::uint32_t* row = pixels.pixels + y * pixels.wordsPerLine;
            for (int x = 0; x < width; ++x)
                used[xrgb32_to_rgb565(row[x])] = true;
        }
        for (std::size_t colour = 0; colour < used.size(); ++colour)
            if (!used[colour])
                return std::uint16_t(colour);
        reason = QStringLiteral("the picture holds all 65,536 colours, so no colour is left "
                                "to make no pixel transparent");
        return std::nullopt;
    }
    }
    return std::nullopt;
}
