#include "TImage.h"

#include "ColourValue.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cstring>

namespace {

QImage Black_Bitmap(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::black);
    return image;
}

}  // namespace

TImage::TImage(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TImage::SetSize(int width, int height)
{
    setFixedSize(width, height);
    if (bitmap_.isNull() || bitmap_.size() == QSize(width, height))
        return;
    QImage resized = Black_Bitmap(width, height);  // null when width or height is 0
    const int rows = resized.isNull() ? 0 : std::min(height, bitmap_.height());
    const std::size_t rowBytes = std::size_t(std::min(width, bitmap_.width())) * 4;
    for (int y = 0; y < rows; ++y)
        std::memcpy(resized.scanLine(y), bitmap_.constScanLine(y), rowBytes);
    bitmap_ = std::move(resized);
    update();
}

QImage& TImage::Bitmap()
{
    if (bitmap_.isNull())
        bitmap_ = Black_Bitmap(width(), height());
    return bitmap_;
}

void TImage::SetBitmap(QImage image)
{
    image.reinterpretAsFormat(QImage::Format_RGB32);
    bitmap_ = std::move(image);
    setFixedSize(bitmap_.size());
    update();
}

std::uint32_t TImage::Pixel(int x, int y)
{
    const QImage& bitmap = Bitmap();
    if (!bitmap.valid(x, y))
        return 0;
    return To_Colour_Value(reinterpret_cast<const QRgb*>(bitmap.constScanLine(y))[x]);
}

void TImage::Fill(std::uint32_t colour)
{
    Bitmap().fill(To_QRgb(colour));
    update();
}

void TImage::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect area = event->rect();
    painter.fillRect(area, Qt::black);
    painter.drawImage(area.topLeft(), Bitmap(), area);
}

void TImage::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    emit MouseMoved(at.x(), at.y());
}

void TImage::mousePressEvent(QMouseEvent* event)
{
    pressed_ = event->button() == Qt::LeftButton;
}

void TImage::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    pressed_ = false;
    if (click)
        emit Clicked();
}
