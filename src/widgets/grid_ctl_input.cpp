// The grid's mouse, wheel and keyboard handling.
#include <QApplication>
#include <QMouseEvent>
#include <algorithm>
#include <utility>

#include "widgets/grid_ctl.h"
#include "widgets/grid_editor.h"
#include "widgets/scrolling.h"

namespace {

// Columns to the right and rows down; nothing for any other key.
QPoint arrowStep(int key) {
    switch (key) {
        case Qt::Key_Left: return {-1, 0};
        case Qt::Key_Right: return {1, 0};
        case Qt::Key_Up: return {0, -1};
        case Qt::Key_Down: return {0, 1};
        default: return {};
    }
}

}  // namespace

// Widening a column may bring up the horizontal bar. That changes the height alone, and must not undo the drag.
void LwGridCtl::resizeEvent(QResizeEvent* /*event*/) {
    if (std::exchange(fittedWidth_, viewport()->width()) != viewport()->width()) {
        endEdit(LwGridEditEnd::FocusLost);
        fitColumns();
    }
    updateScrollBars();
}

// An open editor would be left floating over another cell.
void LwGridCtl::scrollContentsBy(int /*dx*/, int /*dy*/) {
    endEdit(LwGridEditEnd::FocusLost);
    viewport()->update();
}

void LwGridCtl::wheelEvent(QWheelEvent* event) {
    setFocus();
    lwScrollByWheel(*this, *event);
}

void LwGridCtl::mousePressEvent(QMouseEvent* event) {
    endEdit(LwGridEditEnd::FocusLost);
    if (event->button() == Qt::LeftButton)
        onLButtonDown(event->pos());
}

void LwGridCtl::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        onLButtonUp(event->pos());
    else if (event->button() == Qt::RightButton)
        onRButtonUp(event->pos());
}

void LwGridCtl::mouseMoveEvent(QMouseEvent* event) {
    // A box that opened during the press has taken the release.
    pressed_ = pressed_ && event->buttons().testFlag(Qt::LeftButton);
    onMouseMove(event->pos());
}

void LwGridCtl::onLButtonDown(QPoint point) {
    press_ = hitTest(point);
    pressed_ = true;
    setFocusCell(press_.row.index, press_.column.index);
}

void LwGridCtl::onMouseMove(QPoint point) {
    if (! pressed_)
        updateCursor(hitTest(point));
    else if (const int column = draggedColumn(press_); column >= 0)
        setColumnWidth(column, point.x() - cellRect(0, column).x());
    else if (const int row = draggedRow(press_); row >= 0)
        setRowHeight(row, point.y() - cellRect(row, 0).y());
    else
        dragSelection(hitTest(point));
}

void LwGridCtl::onLButtonUp(QPoint point) {
    onMouseMove(point);
    pressed_ = false;
    const int row = press_.row.index;
    const int column = press_.column.index;
    if (! editOnClick_ || ! isOnPressedCell(point) || ! rows_.isBody(row) || ! columns_.isBody(column))
        return;
    const QRect box = cellRect(row, column);
    if (box.x() >= columns_.fixedExtent() && box.y() >= rows_.fixedExtent())
        beginEdit(row, column);
}

void LwGridCtl::onRButtonUp(QPoint /*point*/) {
    pressed_ = false;
}

bool LwGridCtl::isOnPressedCell(QPoint point) const {
    return rowAt(point.y()) == press_.row.index && columnAt(point.x()) == press_.column.index;
}

int LwGridCtl::draggedColumn(const Hit& hit) const {
    return rows_.isHeader(hit.row.index) ? columns_.draggedBorder(hit.column) : -1;
}

int LwGridCtl::draggedRow(const Hit& hit) const {
    return columns_.isHeader(hit.column.index) ? rows_.draggedBorder(hit.row) : -1;
}

void LwGridCtl::dragSelection(const Hit& to) {
    LwGridSelectionMode mode = selectionMode_;
    if (mode == LwGridSelectionMode::Cells && rows_.isHeader(press_.row.index))
        mode = LwGridSelectionMode::Columns;
    else if (mode == LwGridSelectionMode::Cells && columns_.isHeader(press_.column.index))
        mode = LwGridSelectionMode::Rows;
    selectSpan(mode, press_.row.index, press_.column.index, to.row.index, to.column.index);
}

void LwGridCtl::updateCursor(const Hit& hit) {
    if (draggedColumn(hit) >= 0)
        viewport()->setCursor(Qt::SizeHorCursor);
    else
        viewport()->setCursor(draggedRow(hit) >= 0 ? Qt::SizeVerCursor : Qt::ArrowCursor);
}

void LwGridCtl::keyPressEvent(QKeyEvent* event) {
    // While an editor is open, only the keys that it had no use for arrive here.
    if (editor_ || event->key() == Qt::Key_Escape || ! rows_.hasBody() || ! columns_.hasBody())
        return;
    if (! rows_.isBody(focusRow_) || ! columns_.isBody(focusColumn_))
        setFocusCell(rows_.headerCount, columns_.headerCount);
    else if (const QPoint step = arrowStep(event->key()); ! step.isNull())
        setFocusCell(std::max(focusRow_ + step.y(), 0), std::max(focusColumn_ + step.x(), 0));
    else
        editByKey(*event);
}

// The character that opens the editor is the first one typed: "15" must not arrive as "5".
void LwGridCtl::editByKey(QKeyEvent& event) {
    ensureRowVisible(focusRow_);
    ensureColumnVisible(focusColumn_);
    const bool typed = ! event.text().isEmpty() && event.text().front().isPrint();
    if (beginEdit(focusRow_, focusColumn_) && editor_ && typed)
        QApplication::sendEvent(editor_->focusProxy(), &event);
}
