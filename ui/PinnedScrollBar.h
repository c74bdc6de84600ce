#pragma once

#include <QScrollBar>

// A scroll bar whose page step stays as set, although the scroll box resets it
// to its viewport's size whenever it lays itself out.
class PinnedScrollBar : public QScrollBar {
    Q_OBJECT

public:
    PinnedScrollBar(Qt::Orientation orientation, int pageStep, QWidget* parent = nullptr);

protected:
    void sliderChange(SliderChange change) override;

private:
    int pinnedPageStep_;
};
