#include "TImage.h"

#include "Viewport.h"
#include "WindowPointer.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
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

void TImage::Show_As_Display(const Viewport* view)
{
    display_ = view;
    Follow_Size();
}

double TImage::Ratio() const
{
    return display_ ? devicePixelRatioF() : 1.0;
}

void TImage::Follow_Size()
{
    // The display's device pixels, covered by whole logical pixels.
    const Zoom zoom = display_ ? display_->DisplayZoom : Zoom{};
    const double ratio = Ratio();
    setFixedSize(int(std::ceil(Zoomed_Length(pixels_.Width(), zoom) / ratio - 1e-9)),
                 int(std::ceil(Zoomed_Length(pixels_.Height(), zoom) / ratio - 1e-9)));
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

QPoint TImage::Device_Origin() const
{
    // Where the control's top-left falls in the window's device pixels, on
    // a whole one: at a fractional scaling it may lie between two.
    const QPointF at = mapTo(window(), QPointF(0, 0)) * Ratio();
    return QPoint(int(std::lround(at.x())), int(std::lround(at.y())));
}

void TImage::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect area = event->rect();
    const double ratio = Ratio();
    if (display_ && (!display_->Drawn_As_Is() || ratio != 1.0)) {
        // Zoomed, with the key or the keyboard's frame drawn, or on a scaled screen: the
        // device pixels of the exposed area, painted one for one from the
        // whole device pixel where the pointer's positions are counted from.
        const QPointF offset = mapTo(window(), QPointF(0, 0));
        const QPoint origin = Device_Origin();
        const int left = std::max(0, int(std::floor(offset.x() * ratio)) - origin.x() +
                                         int(std::floor(area.left() * ratio)));
        const int top = std::max(0, int(std::floor(offset.y() * ratio)) - origin.y() +
                                        int(std::floor(area.top() * ratio)));
        const int right = int(std::ceil((offset.x() + area.right() + 1) * ratio)) - origin.x();
        const int bottom = int(std::ceil((offset.y() + area.bottom() + 1) * ratio)) - origin.y();
        if (right <= left || bottom <= top)
            return;
        QImage shown(right - left, bottom - top, QImage::Format_RGB32);
        display_->Render(left, top, shown.width(), shown.height(),
                         reinterpret_cast<std::uint32_t*>(shown.bits()), shown.bytesPerLine() / 4);
        shown.setDevicePixelRatio(ratio);
        painter.drawImage(QPointF((origin.x() + left) / ratio - offset.x(),
                                  (origin.y() + top) / ratio - offset.y()),
                          shown);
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
    // The window system's own device pixel where it tells it: Qt rounds the
    // position it gives a widget to a whole logical pixel.
    const std::optional<QPoint> device = display_ ? Pointer_In_Window(*window()) : std::nullopt;
    const QPointF at = (device ? QPointF(*device) : mapTo(window(), event->position()) * Ratio()) -
                       QPointF(Device_Origin());
    emit MouseMoved(at.x(), at.y());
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

namespace {

// Qt's key as the web names it, for the commands' table; empty for others.
QString Key_Name(const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Left:
        return QStringLiteral("ArrowLeft");
    case Qt::Key_Right:
        return QStringLiteral("ArrowRight");
    case Qt::Key_Up:
        return QStringLiteral("ArrowUp");
    case Qt::Key_Down:
        return QStringLiteral("ArrowDown");
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QStringLiteral("Enter");
    case Qt::Key_Space:
        return QStringLiteral(" ");
    default:
        return event.text();
    }
}

}  // namespace

void TImage::keyPressEvent(QKeyEvent* event)
{
    bool handled = false;
    emit KeyPressed(Key_Name(*event), event->modifiers() & Qt::ControlModifier, &handled);
    if (handled)
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

void TImage::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    emit FocusChanged(true);
}

void TImage::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    emit FocusChanged(false);
}
