// A grid of text cells with fixed headers, a rectangular selection, draggable borders and in-place editors.
// Only visible cells are painted, and changing or appending a row costs the same however many there are.
#pragma once

#include <QAbstractScrollArea>
#include <string>
#include <vector>

#include "widgets/grid_axis.h"
#include "widgets/grid_cell.h"

class LwGridEditor;

enum class LwGridSelectionMode { None, Rows, Columns, Cells };

// Half-open ranges; the default selects nothing.
struct LwGridSelection {
    int rowBegin = 0;
    int rowEnd = 0;
    int columnBegin = 0;
    int columnEnd = 0;

    bool contains(int row, int column) const {
        return row >= rowBegin && row < rowEnd && column >= columnBegin && column < columnEnd;
    }
    bool operator==(const LwGridSelection&) const = default;
};

class LwGridCtl : public QAbstractScrollArea {
public:
    explicit LwGridCtl(QWidget* parent = nullptr);
    ~LwGridCtl() override;

    // A new grid has one fixed header row, one scrolling header column, draggable borders and cell selection.
    void setHeaderRows(int count, bool fixed);
    void setHeaderColumns(int count, bool fixed);
    void setResizable(bool columns, bool rows);
    void setEditOnClick(bool enabled) { editOnClick_ = enabled; }
    void setSelectionMode(LwGridSelectionMode mode) { selectionMode_ = mode; }
    void setDefaultFont(const QString& family, int pixelSize);

    // Every change repaints and adjusts the scroll bars. An index out of range gives false.
    int rowCount() const { return rows_.count(); }
    int columnCount() const { return columns_.count(); }
    void setRowCount(int count);
    void setColumnCount(int count);
    bool setRowHeight(int row, int height);
    bool setColumnWidth(int column, int width);
    bool setCellText(int row, int column, std::wstring text);
    bool setCellBackground(int row, int column, const QColor& color);
    bool setCellEditType(int row, int column, LW_GRID_EDIT_TYPE type);
    bool setCellOptions(int row, int column, const std::vector<std::wstring>* options);

    // The cell must exist.
    LwGridCell& cell(int row, int column);
    const LwGridCell& cell(int row, int column) const;

    // Colours one row as a list does: grey headers, and body rows alternately white and pale green.
    void stripeRow(int row);

    virtual void setSelection(const LwGridSelection& selection);
    const LwGridSelection& getSelection() const { return selection_; }
    LwGridSelection wholeRow(int row) const { return {row, row + 1, 0, columnCount()}; }

    // Clamps to the body, selects by the selection mode and scrolls there; a negative index clears the focus.
    void setFocusCell(int row, int column);
    int focusRow() const { return focusRow_; }
    int focusColumn() const { return focusColumn_; }

    // Viewport coordinates. Before the first row or column: -1; past the last: their count.
    int rowAt(int y) const { return hitTest({0, y}).row.index; }
    int columnAt(int x) const { return hitTest({x, 0}).column.index; }
    QRect cellRect(int row, int column) const;
    void ensureRowVisible(int row);
    void ensureColumnVisible(int column);
    void updateScrollBars();

    bool beginEdit(int row, int column);
    void endEdit(LwGridEditEnd reason);

protected:
    virtual void onLButtonDown(QPoint point);
    virtual void onLButtonUp(QPoint point);
    virtual void onRButtonUp(QPoint point);
    virtual void onMouseMove(QPoint point);
    virtual void onCellEdited(LwGridEditEnd reason, int row, int column, const std::wstring& text);

    // Called when the viewport's width has changed.
    virtual void fitColumns() {}
    // What the columns and their lines leave of the viewport's width; negative when they overflow it.
    int spareWidth() const { return viewport()->width() - columns_.extent(); }

    // Whether the point lies in the cell on which the left button last went down.
    bool isOnPressedCell(QPoint point) const;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Hit {
        LwGridAxis::Hit row;
        LwGridAxis::Hit column;
    };

    bool hasCell(int row, int column) const { return rows_.contains(row) && columns_.contains(column); }
    template <class Field>
    bool setCellField(int row, int column, Field LwGridCell::*field, Field value);
    QPoint scrollPosition() const;
    Hit hitTest(QPoint point) const;
    int draggedColumn(const Hit& hit) const;
    int draggedRow(const Hit& hit) const;
    void selectSpan(LwGridSelectionMode mode, int row, int column, int otherRow, int otherColumn);
    void dragSelection(const Hit& to);
    void updateCursor(const Hit& hit);
    void editByKey(QKeyEvent& event);
    void drawCell(QPainter& painter, int row, int column) const;

    LwGridAxis rows_;
    LwGridAxis columns_;
    std::vector<std::vector<LwGridCell>> cells_;
    QFont defaultFont_;
    LwGridSelectionMode selectionMode_ = LwGridSelectionMode::Cells;
    LwGridSelection selection_;
    int focusRow_ = -1;
    int focusColumn_ = -1;
    int fittedWidth_ = 0;
    Hit press_;
    bool pressed_ = false;
    bool editOnClick_ = false;
    LwGridEditor* editor_ = nullptr;  // a child of the viewport while it is open
    int editRow_ = 0;
    int editColumn_ = 0;
};
