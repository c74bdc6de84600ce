#include "TImage.h"

#include "FormCommands.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

TImage::TImage(PixelBuffer& pixels, QWidget* parent) : QWidget(parent), pixels_(pixels)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    Follow_Size();
}

void TImage::SetSize(int width, int height)
{
    pixels_.Resize(width, height);
    Follow_Size();
    update();
}

void TImage::Show_As_Display(const FormCommands* commands)
{
    display_ = commands;
    Follow_Size();
}

void TImage::Follow_Size()
{
    const Zoom zoom = display_ ? display_->DisplayZoom : Zoom{};
    setFixedSize(Zoomed_Length(pixels_.Width(), zoom), Zoomed_Length(pixels_.Height(), zoom));
}

QImage TImage::Bitmap()
{
    if (pixels_.Width() == 0 || pixels_.Height() == 0)
        return QImage();
    return QImage(reinterpret_cast<uchar*>(pixels_.Row(0)), pixels_.Width(), pixels_.Height(),
                  qsizetype(pixels_.Width()) * 4, QImage::Format_RGB32);
}

void TImage::Fill(std::uint32_t colour)
{
    pixels_.Fill(colour);
    update();
}

void TImage::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect area = event->rect();
    if (display_ && (display_->DisplayZoom != Zoom{} || display_->Shown_Key())) {
        // Zoomed, or with the key made visible: the screen pixels of the
        // exposed area, painted one for one.
        QImage shown(area.size(), QImage::Format_RGB32);
        display_->Render(area.x(), area.y(), area.width(), area.height(),
                         reinterpret_cast<std::uint32_t*>(shown.bits()), shown.bytesPerLine() / 4);
        painter.drawImage(area.topLeft(), shown);
        return;
    }
    painter.fillRect(area, Qt::black);
    painter.drawImage(area.topLeft(), Bitmap(), area);
}

void TImage::mouseDoubleClickEvent(QMouseEvent* event)
{
    mousePressEvent(event);  // the second press of a double-click is a press too
    if (event->button() == Qt::LeftButton)
        emit DoubleClicked();
}

void TImage::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    emit MouseLeft();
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
    const bool click =
        pressed_ && event->button() == Qt::LeftButton && QRectF(rect()).contains(event->position());
    pressed_ = false;
    if (click)
        emit Clicked();
}
