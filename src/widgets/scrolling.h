// Scrolling by pixels, as the grid and the image view share it.
#pragma once

class QAbstractScrollArea;
class QSize;
class QWheelEvent;

// Sets the bars' ranges for content of this size; a bar shows only while it has something to scroll.
void lwSetScrollRanges(QAbstractScrollArea& area, QSize content);

// One notch moves the vertical bar, or the horizontal one when there is no other, by 120 pixels.
void lwScrollByWheel(QAbstractScrollArea& area, const QWheelEvent& event);
