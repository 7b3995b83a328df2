// The grid's cells, geometry, selection and editing.
#include "widgets/grid_ctl.h"

#include <QScrollBar>
#include <algorithm>
#include <utility>

#include "foundation/check.h"
#include "widgets/grid_editor.h"
#include "widgets/scrolling.h"
#include "widgets/skin.h"

namespace {

constexpr int kDefaultRowHeight = 21;
constexpr int kDefaultColumnWidth = 60;

constexpr QColor kHeaderColor(0xF0, 0xF0, 0xF0);
constexpr QColor kOddRowColor(0xFF, 0xFF, 0xFF);
constexpr QColor kEvenRowColor(0xE0, 0xFF, 0xE0);

}  // namespace

LwGridCtl::LwGridCtl(QWidget* parent)
    : QAbstractScrollArea(parent), rows_(kDefaultRowHeight), columns_(kDefaultColumnWidth), defaultFont_(font()) {
    rows_.fixedHeader = true;
    setFrameShape(QFrame::NoFrame);
    viewport()->setMouseTracking(true);
}

// The editor loses the focus while the widget is torn down, when no edit can be delivered any more.
LwGridCtl::~LwGridCtl() {
    if (editor_)
        editor_->discard();
}

void LwGridCtl::setHeaderRows(int count, bool fixed) {
    rows_.headerCount = count;
    rows_.fixedHeader = fixed;
}

void LwGridCtl::setHeaderColumns(int count, bool fixed) {
    columns_.headerCount = count;
    columns_.fixedHeader = fixed;
}

void LwGridCtl::setResizable(bool columns, bool rows) {
    columns_.resizable = columns;
    rows_.resizable = rows;
}

void LwGridCtl::setDefaultFont(const QString& family, int pixelSize) {
    defaultFont_ = qvSkinFont(family, pixelSize);
}

void LwGridCtl::setRowCount(int count) {
    rows_.setCount(count);
    cells_.resize(rowCount(), std::vector<LwGridCell>(columnCount()));
    updateScrollBars();
}

void LwGridCtl::setColumnCount(int count) {
    if (count == columnCount())
        return;
    columns_.setCount(count);
    for (std::vector<LwGridCell>& row : cells_)
        row.resize(columnCount());
    updateScrollBars();
}

bool LwGridCtl::setRowHeight(int row, int height) {
    const bool exists = rows_.setSize(row, height);
    updateScrollBars();
    return exists;
}

bool LwGridCtl::setColumnWidth(int column, int width) {
    const bool exists = columns_.setSize(column, width);
    updateScrollBars();
    return exists;
}

template <class Field>
bool LwGridCtl::setCellField(int row, int column, Field LwGridCell::*field, Field value) {
    if (! hasCell(row, column))
        return false;
    cell(row, column).*field = std::move(value);
    return true;
}

bool LwGridCtl::setCellText(int row, int column, std::wstring text) {
    return setCellField(row, column, &LwGridCell::text, std::move(text));
}

bool LwGridCtl::setCellBackground(int row, int column, const QColor& color) {
    return setCellField(row, column, &LwGridCell::background, color);
}

bool LwGridCtl::setCellEditType(int row, int column, LW_GRID_EDIT_TYPE type) {
    return setCellField(row, column, &LwGridCell::editType, type);
}

bool LwGridCtl::setCellOptions(int row, int column, const std::vector<std::wstring>* options) {
    return setCellField(row, column, &LwGridCell::options, options);
}

LwGridCell& LwGridCtl::cell(int row, int column) {
    QV_ASSERT(hasCell(row, column));
    viewport()->update();
    return cells_[row][column];
}

const LwGridCell& LwGridCtl::cell(int row, int column) const {
    QV_ASSERT(hasCell(row, column));
    return cells_[row][column];
}

void LwGridCtl::stripeRow(int row) {
    const QColor body = row % 2 == 1 ? kOddRowColor : kEvenRowColor;
    for (int column = 0; column < columnCount(); ++column)
        setCellBackground(row, column, rows_.isHeader(row) || columns_.isHeader(column) ? kHeaderColor : body);
}

void LwGridCtl::setSelection(const LwGridSelection& selection) {
    selection_ = selection;
    viewport()->update();
}

void LwGridCtl::setFocusCell(int row, int column) {
    viewport()->update();
    if (row < 0 || column < 0 || ! rows_.hasBody() || ! columns_.hasBody()) {
        focusRow_ = focusColumn_ = -1;
        return;
    }
    focusRow_ = std::clamp(row, rows_.headerCount, rowCount() - 1);
    focusColumn_ = std::clamp(column, columns_.headerCount, columnCount() - 1);
    selectSpan(selectionMode_, focusRow_, focusColumn_, focusRow_, focusColumn_);
    ensureRowVisible(focusRow_);
    ensureColumnVisible(focusColumn_);
}

void LwGridCtl::selectSpan(LwGridSelectionMode mode, int row, int column, int otherRow, int otherColumn) {
    if (mode == LwGridSelectionMode::None)
        return;
    const auto span = [](bool whole, int count, int a, int b) {
        return whole ? std::pair(0, count) : std::pair(std::max(std::min(a, b), 0), std::max(a, b) + 1);
    };
    const auto [top, bottom] = span(mode == LwGridSelectionMode::Columns, rowCount(), row, otherRow);
    const auto [left, right] = span(mode == LwGridSelectionMode::Rows, columnCount(), column, otherColumn);
    setSelection({top, bottom, left, right});
}

QPoint LwGridCtl::scrollPosition() const {
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

LwGridCtl::Hit LwGridCtl::hitTest(QPoint point) const {
    const QPoint scroll = scrollPosition();
    return {rows_.hitTest(point.y(), scroll.y()), columns_.hitTest(point.x(), scroll.x())};
}

QRect LwGridCtl::cellRect(int row, int column) const {
    if (! hasCell(row, column))
        return {};
    const QPoint scroll = scrollPosition();
    return {columns_.startInView(column, scroll.x()), rows_.startInView(row, scroll.y()), columns_.size(column),
            rows_.size(row)};
}

void LwGridCtl::ensureRowVisible(int row) {
    verticalScrollBar()->setValue(rows_.scrollToShow(row, scrollPosition().y(), viewport()->height()));
}

void LwGridCtl::ensureColumnVisible(int column) {
    horizontalScrollBar()->setValue(columns_.scrollToShow(column, scrollPosition().x(), viewport()->width()));
}

void LwGridCtl::updateScrollBars() {
    lwSetScrollRanges(*this, {columns_.extent(), rows_.extent()});
    viewport()->update();
}

bool LwGridCtl::beginEdit(int row, int column) {
    if (! hasCell(row, column))
        return false;
    endEdit(LwGridEditEnd::FocusLost);
    // Delivering that edit may have removed the cell.
    if (! hasCell(row, column) || cell(row, column).editType == LW_GRID_EDIT_NONE)
        return false;
    const LwGridCell& edited = cell(row, column);
    editRow_ = row;
    editColumn_ = column;
    editor_ = new LwGridEditor(
        edited, edited.font.value_or(defaultFont_), [this](LwGridEditEnd reason) { endEdit(reason); }, viewport());
    editor_->open(cellRect(row, column));
    return true;
}

void LwGridCtl::endEdit(LwGridEditEnd reason) {
    LwGridEditor* editor = std::exchange(editor_, nullptr);
    if (! editor)
        return;
    const std::wstring text = editor->text();
    if (editor->hasFocus())
        setFocus();
    editor->discard();
    if (hasCell(editRow_, editColumn_))
        onCellEdited(reason, editRow_, editColumn_, text);
}

void LwGridCtl::onCellEdited(LwGridEditEnd reason, int row, int column, const std::wstring& text) {
    if (reason != LwGridEditEnd::Cancelled)
        setCellText(row, column, text);
}
