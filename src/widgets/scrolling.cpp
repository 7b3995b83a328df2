#include "widgets/scrolling.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

namespace {

constexpr int kLineStepPixels = 10;

void setRange(QScrollBar& bar, int content, int page) {
    bar.setSingleStep(kLineStepPixels);
    bar.setPageStep(page);
    bar.setRange(0, std::max(0, content - page));
}

void scrollBack(QScrollBar& bar, int pixels) {
    bar.setValue(bar.value() - pixels);
}

}  // namespace

void lwSetScrollRanges(QAbstractScrollArea& area, QSize content) {
    // Measured without bars first, or two bars could keep each other on when neither is needed.
    const QSize bare = area.maximumViewportSize();
    const bool fits = content.width() <= bare.width() && content.height() <= bare.height();
    const QSize page = fits ? bare : area.viewport()->size();
    setRange(*area.horizontalScrollBar(), content.width(), page.width());
    setRange(*area.verticalScrollBar(), content.height(), page.height());
}

void lwScrollByWheel(QAbstractScrollArea& area, const QWheelEvent& event) {
    QScrollBar& vertical = *area.verticalScrollBar();
    QScrollBar& horizontal = *area.horizontalScrollBar();
    scrollBack(vertical.maximum() > 0 ? vertical : horizontal, event.angleDelta().y());
    scrollBack(horizontal, event.angleDelta().x());
}
