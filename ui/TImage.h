#pragma once

#include "PixelBuffer.h"

class Viewport;

#include <QImage>
#include <QWidget>

#include <cstdint>

// An image control: shows a pixel buffer of the commands unscaled at its
// top-left, one buffer pixel per logical screen pixel, so that pointer
// positions are buffer pixels whatever the screen's scaling. Shown as the
// display, it works in device pixels instead, as the commands do: one cell a
// device pixel at 1:1, whole device pixels a cell when zoomed, and pointer
// positions in device pixels, at any scaling, fractional ones too.
class TImage : public QWidget {
    Q_OBJECT

public:
    explicit TImage(PixelBuffer& pixels, QWidget* parent = nullptr);
    // Shows the buffer as the commands show the display: at their zoom, with
    // the key made visible when they say so. Pointer positions stay screen
    // pixels then; the commands turn them into cells.
    void Show_As_Display(const Viewport* view);

    // Device pixels a logical pixel, for the display (1 for any other control).
    double Ratio() const;
    // The window's device pixel at which the control's first one is shown.
    QPoint Device_Origin() const;

    int Width() const { return pixels_.Width(); }
    int Height() const { return pixels_.Height(); }
    // Sets the buffer's size and the control's; the overlap keeps its pixels,
    // new area is black. Throws std::bad_alloc, changing nothing, when the
    // pixels cannot be allocated.
    void SetSize(int width, int height);
    // Takes the buffer's size, after the commands changed it.
    void Follow_Size();

    // The buffer's pixels as an RGB32 image that shares them.
    QImage Bitmap();

    // The colour of pixel (x, y) as a platform colour value.
    std::uint32_t Pixel(int x, int y) const { return pixels_.Pixel(x, y); }
    // Fills the whole control with a platform colour.
    void Fill(std::uint32_t colour);

signals:
    // A press and release of the left button inside the control.
    void Clicked();
    // The pointer moved over the control (or while captured by it), in its
    // own pixels with their fraction: for the display, device pixels from
    // the one it is painted from.
    void MouseMoved(double x, double y);
    // The pointer left the control.
    void MouseLeft();
    void DoubleClicked();
    // A key pressed while the control has the focus, named as ViewKeys names
    // keys (Enter, " ", ArrowLeft, ...); Ctrl with it or not.
    void KeyPressed(const QString& name, bool control, bool* handled);
    // The control took or lost the keyboard's focus.
    void FocusChanged(bool focused);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    PixelBuffer& pixels_;
    const Viewport* display_ = nullptr;
    bool pressed_ = false;
};
