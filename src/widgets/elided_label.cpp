#include "widgets/elided_label.h"

#include <QStylePainter>

void QvElidedLabel::paintEvent(QPaintEvent*) {
    const QRect area = contentsRect();
    // Widths are fractional and the label's own hint is rounded; a text that just fits must stay whole.
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width() + 1);
    QStylePainter(this).drawItemText(area, alignment(), palette(), isEnabled(), shown, foregroundRole());
}
