// Painting the grid.
#include <QPainter>
#include <algorithm>

#include "widgets/grid_ctl.h"

namespace {

constexpr QColor kGridLineColor(0xC0, 0xC0, 0xC0);
constexpr QColor kSelectionColor(0x00, 0x78, 0xD7);
constexpr QMargins kTextInsets(3, 1, 2, 1);

// In painting order: what has scrolled into view, then the fixed headers that lie over it.
std::vector<int> visibleIndexes(const LwGridAxis& axis, int scroll, int viewSize) {
    const int fixedCount = axis.fixedHeader ? std::min(axis.headerCount, axis.count()) : 0;
    const int end = std::min(axis.indexFromOffset(scroll + viewSize) + 1, axis.count());
    std::vector<int> indexes;
    for (int index = std::max(axis.indexFromOffset(scroll), fixedCount); index < end; ++index)
        indexes.push_back(index);
    for (int index = 0; index < fixedCount; ++index)
        indexes.push_back(index);
    return indexes;
}

void drawText(QPainter& painter, const QRect& box, const LwGridCell& cell) {
    const QString text = QString::fromStdWString(cell.text);
    if ((cell.format & Qt::TextWordWrap) != 0)
        painter.drawText(box, cell.format, text);
    else
        painter.drawText(box, cell.format | Qt::TextSingleLine,
                         painter.fontMetrics().elidedText(text, Qt::ElideRight, box.width()));
}

}  // namespace

void LwGridCtl::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), Qt::white);
    const QPoint scroll = scrollPosition();
    const std::vector<int> columns = visibleIndexes(columns_, scroll.x(), viewport()->width());
    for (const int row : visibleIndexes(rows_, scroll.y(), viewport()->height())) {
        for (const int column : columns)
            drawCell(painter, row, column);
    }
}

void LwGridCtl::drawCell(QPainter& painter, int row, int column) const {
    const LwGridCell& shown = cell(row, column);
    const QRect box = cellRect(row, column);
    const bool focused = row == focusRow_ && column == focusColumn_;
    const bool highlighted = ! focused && selection_.contains(row, column);

    painter.fillRect(box.adjusted(-1, -1, 1, 1), kGridLineColor);
    painter.fillRect(box, highlighted ? kSelectionColor : focused ? QColor(Qt::white) : shown.background);
    if (focused) {
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        painter.drawRect(box.adjusted(1, 1, -2, -2));
    }
    painter.setPen(highlighted ? QColor(Qt::white) : shown.textColor);
    painter.setFont(shown.font.value_or(defaultFont_));
    drawText(painter, box.marginsRemoved(kTextInsets), shown);
}
