#include "TImage.h"

#include "ColourValue.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <new>
#include <cstring>

namespace {

// A black bitmap; a null one only for a zero side. Running out of memory is
// reported, never handed on as a null bitmap to write through.
QImage Black_Bitmap(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull() && width > 0 && height > 0)
        throw std::bad_alloc();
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
    if (bitmap_.isNull() || bitmap_.size() == QSize(width, height)) {
        setFixedSize(width, height);
        return;
    }
    // The new bitmap is made first, so that a failed allocation changes nothing.
    QImage resized = Black_Bitmap(width, height);  // null when width or height is 0
    setFixedSize(width, height);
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
    image.setDevicePixelRatio(1.0);  // one bitmap pixel per logical pixel, whatever the file's name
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
    // The pixel whose area holds the position: at fractional positions (display
    // scaling) rounding would name the next pixel over its right or lower half.
    const QPointF at = event->position();
    emit MouseMoved(int(std::floor(at.x())), int(std::floor(at.y())));
}

void TImage::mousePressEvent(QMouseEvent* event)
{
    pressed_ = event->button() == Qt::LeftButton;
}

void TImage::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       QRectF(rect()).contains(event->position());
    pressed_ = false;
    if (click)
        emit Clicked();
}
