/*
 * Holds a scroll bar's page step constant by undoing other values as they are notified.
 */
#include "PinnedScrollBar.h"

PinnedScrollBar::PinnedScrollBar(Qt::Orientation orientation, int pageStep, QWidget* parent)
    : QScrollBar(orientation, parent), pinnedPageStep_(pageStep)
{
    // Runs sliderChange below, so pinnedPageStep_ must already be set.
    setPageStep(pageStep);
}

void PinnedScrollBar::sliderChange(SliderChange change)
{
    if (change == SliderStepsChange && pageStep() != pinnedPageStep_)
        setPageStep(pinnedPageStep_);  // comes back here once, with the pinned step
    else
        QScrollBar::sliderChange(change);
}
