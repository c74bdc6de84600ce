#pragma once

#include <QImage>
#include <QWidget>

#include <cstdint>

// An image control: holds a bitmap (QImage::Format_RGB32) that it paints
// unscaled at its top-left, one bitmap pixel per logical screen pixel, so that
// pointer positions are bitmap pixels whatever the screen's scaling.
class TImage : public QWidget {
    Q_OBJECT

public:
    explicit TImage(QWidget* parent = nullptr);

    int Width() const { return width(); }
    int Height() const { return height(); }
    // Sets the control's size and its bitmap's; the overlap keeps its pixels,
    // new area is black. Throws std::bad_alloc, changing nothing, when the
    // bitmap cannot be allocated.
    void SetSize(int width, int height);

    // The bitmap, made blank (black) at the control's size if there is none yet
    // (std::bad_alloc when it cannot be).
    // After writing to its pixels, call update() to show them.
    QImage& Bitmap();
    // Takes image as the bitmap (reinterpreted as RGB32, device pixel ratio 1)
    // and takes its size.
    void SetBitmap(QImage image);

    // The colour of bitmap pixel (x, y) as a platform colour value.
    std::uint32_t Pixel(int x, int y);
    // Fills the rectangle from (0, 0) to (Width(), Height()) with a platform colour.
    void Fill(std::uint32_t colour);

signals:
    // A press and release of the left button inside the control.
    void Clicked();
    // The pointer moved over the control (or while captured by it), in bitmap pixels.
    void MouseMoved(int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage bitmap_;
    bool pressed_ = false;
};
