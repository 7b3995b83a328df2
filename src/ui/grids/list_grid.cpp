#include "ui/grids/list_grid.h"

namespace {

constexpr int kMinFlexibleWidth = 140;

}  // namespace

QvListGrid::QvListGrid(std::span<const QvListColumn> columns, int flexibleColumn) : flexibleColumn_(flexibleColumn) {
    setHeaderRows(1, true);
    setHeaderColumns(1, true);
    setSelectionMode(LwGridSelectionMode::Rows);
    setRowCount(1);
    setColumnCount(static_cast<int>(columns.size()));
    int index = 0;
    for (const QvListColumn& column : columns) {
        setCellText(0, index, column.header);
        setColumnWidth(index++, column.width);
    }
}

void QvListGrid::setRowTexts(int row, std::initializer_list<std::wstring> texts) {
    int column = 0;
    for (const std::wstring& text : texts)
        setCellText(row, column++, text);
}

void QvListGrid::centreRow(int row) {
    for (int column = 0; column < columnCount(); ++column)
        cell(row, column).format = Qt::AlignCenter;
}

void QvListGrid::fitColumns() {
    setColumnWidth(flexibleColumn_, std::max(cellRect(0, flexibleColumn_).width() + spareWidth(), kMinFlexibleWidth));
}
