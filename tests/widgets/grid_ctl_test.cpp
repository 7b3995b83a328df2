#include "widgets/grid_ctl.h"

#include <QScrollBar>
#include <ctime>

#include "widgets/widget_test.h"

namespace {

using Edit = std::pair<LwGridEditEnd, std::wstring>;

struct RecordingGrid : LwGridCtl {
    void onCellEdited(LwGridEditEnd reason, int row, int column, const std::wstring& text) override {
        edits.emplace_back(reason, text);
        LwGridCtl::onCellEdited(reason, row, column, text);
    }

    std::vector<Edit> edits;
};

// Ten rows and four columns of the default size: 245 x 221 pixels.
class GridCtl : public WidgetTest {
protected:
    GridCtl() {
        grid.setColumnCount(4);
        grid.setRowCount(10);
        show(grid, {400, 300});
    }

    QPoint centre(int row, int column) const { return grid.cellRect(row, column).center(); }
    void click(int row, int column) { QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, centre(row, column)); }
    QColor colorAt(QPoint point) { return grid.viewport()->grab().toImage().pixelColor(point); }
    QPoint focus() const { return {grid.focusColumn(), grid.focusRow()}; }
    static void press(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }
    static void type(const QString& text) {
        for (const QChar character : text)
            QTest::keyClicks(QApplication::focusWidget(), character);
    }

    RecordingGrid grid;
};

TEST(GridAxis, FindsCellsAndBordersUnderAFixedHeader) {
    using enum LwGridAxis::Zone;
    LwGridAxis axis(60);
    axis.fixedHeader = true;
    axis.setCount(3);
    const struct {
        int position, scroll, index;
        LwGridAxis::Zone zone;
    } cases[] = {{-1, 0, -1, Inside},  {3, 0, 0, Leading},   {4, 0, 0, Inside},   {56, 0, 0, Inside},
                 {57, 0, 0, Trailing}, {61, 0, 0, Trailing}, {62, 0, 1, Leading}, {184, 0, 3, Inside},
                 {30, 70, 0, Inside},  {70, 70, 2, Inside}};
    for (const auto& [position, scroll, index, zone] : cases) {
        const LwGridAxis::Hit hit = axis.hitTest(position, scroll);
        EXPECT_EQ(std::pair(hit.index, hit.zone), std::pair(index, zone)) << position << " scrolled " << scroll;
    }
}

TEST_F(GridCtl, DraggingSelectsByModeAndByWhereItStarted) {
    using enum LwGridSelectionMode;
    const struct {
        LwGridSelectionMode mode;
        int row, column;
        LwGridSelection expected;
    } cases[] = {{Cells, 5, 3, {3, 6, 2, 4}}, {Cells, 0, 1, {0, 10, 1, 3}},   {Cells, 1, 0, {1, 4, 0, 4}},
                 {Rows, 5, 3, {3, 6, 0, 4}},  {Columns, 5, 3, {0, 10, 2, 4}}, {None, 5, 3, {}}};
    for (const auto& [mode, row, column, expected] : cases) {
        grid.setSelection({});
        grid.setSelectionMode(mode);
        dragMouse(grid.viewport(), centre(row, column), centre(3, 2));
        EXPECT_EQ(grid.getSelection(), expected) << static_cast<int>(mode) << " from " << row << "," << column;
    }
}

TEST_F(GridCtl, BordersAreDraggedInTheHeadersOnly) {
    const int border = grid.cellRect(0, 2).x();
    dragMouse(grid.viewport(), {border, 50}, {border + 30, 50});
    EXPECT_EQ(grid.cellRect(0, 1).width(), 60);
    dragMouse(grid.viewport(), {border, 10}, {5, 10});
    EXPECT_EQ(grid.cellRect(0, 1).width(), 6);
    EXPECT_EQ(grid.cellRect(0, 2).width(), 60);
    dragMouse(grid.viewport(), {30, 44}, {30, 63});
    EXPECT_EQ(grid.cellRect(1, 0).height(), 40);
}

TEST_F(GridCtl, TheFocusStaysInTheBodyAndInSight) {
    show(grid, {400, 100});
    grid.setFocusCell(0, 0);
    press(Qt::Key_Up);
    EXPECT_EQ(focus(), QPoint(1, 1));
    for (int step = 0; step < 20; ++step)
        press(Qt::Key_Down);
    EXPECT_EQ(focus(), QPoint(1, 9));
    EXPECT_TRUE(grid.viewport()->rect().contains(grid.cellRect(9, 1)));
    grid.setRowCount(1);
    grid.setFocusCell(1, 1);
    EXPECT_EQ(focus(), QPoint(-1, -1));
}

TEST_F(GridCtl, ScrollBarsShowOnlyWhenNeeded) {
    const struct {
        QSize size;
        bool horizontal, vertical;
    } cases[] = {
        {{244, 300}, true, false}, {{400, 220}, false, true}, {{244, 222}, true, true}, {{245, 221}, false, false}};
    for (const auto& [size, horizontal, vertical] : cases) {
        show(grid, size);
        EXPECT_EQ(grid.horizontalScrollBar()->isVisible(), horizontal) << size.width() << " x " << size.height();
        EXPECT_EQ(grid.verticalScrollBar()->isVisible(), vertical) << size.width() << " x " << size.height();
    }
}

TEST_F(GridCtl, TheWheelMovesTheBodyUnderTheFixedHeader) {
    grid.setRowCount(50);
    grid.setCellBackground(0, 1, Qt::red);
    grid.setCellBackground(7, 1, Qt::green);
    turnWheel(grid.viewport(), 1);
    EXPECT_EQ(colorAt({90, 10}), Qt::red);
    EXPECT_EQ(colorAt({90, 7 * 22 + 10 - 120}), Qt::green);
    turnWheel(grid.viewport(), 100);
    EXPECT_EQ(grid.cellRect(49, 1).bottom(), grid.viewport()->rect().bottom() - 1);
}

TEST_F(GridCtl, AnEditIsDeliveredOnceWithHowItEnded) {
    using enum LwGridEditEnd;
    grid.setEditOnClick(true);
    for (const LW_GRID_EDIT_TYPE editType : {LW_GRID_EDIT_TEXT, LW_GRID_EDIT_COMBO}) {
        grid.edits.clear();
        grid.setCellEditType(1, 1, editType);
        grid.setCellText(1, 1, L"old");
        click(1, 1);
        type("no");
        press(Qt::Key_Escape);
        EXPECT_EQ(grid.cell(1, 1).text, L"old");
        type("15");
        press(Qt::Key_Return);
        click(1, 1);
        type("new");
        click(2, 2);
        dragMouse(grid.viewport(), centre(2, 1), centre(1, 1));
        grid.endEdit(Confirmed);
        EXPECT_EQ(grid.edits, (std::vector<Edit>{{Cancelled, L"no"}, {Confirmed, L"15"}, {FocusLost, L"new"}}));
        EXPECT_EQ(grid.cell(1, 1).text, L"new");
    }
}

TEST_F(GridCtl, AListDeliversThePickedOptionOrNothing) {
    const std::vector<std::wstring> options{L"one", L"two"};
    grid.setCellEditType(1, 1, LW_GRID_EDIT_LIST);
    grid.setCellOptions(1, 1, &options);
    grid.setCellText(1, 1, L"other");
    ASSERT_TRUE(grid.beginEdit(1, 1));
    grid.endEdit(LwGridEditEnd::Confirmed);
    EXPECT_EQ(grid.cell(1, 1).text, L"");

    grid.setCellText(1, 1, L"one");
    ASSERT_TRUE(grid.beginEdit(1, 1));
    QWidget* list = QApplication::activePopupWidget();
    ASSERT_TRUE(list);
    QTest::keyClick(list->focusWidget(), Qt::Key_Down);
    QTest::keyClick(list->focusWidget(), Qt::Key_Return);
    EXPECT_EQ(grid.cell(1, 1).text, L"two");
}

TEST_F(GridCtl, AppendingUpdatingAndPaintingDoNotSlowDownWithTheRowCount) {
    const auto processorTimeAt = [this](int rows) {
        grid.setRowCount(rows + 1000);
        grid.setRowCount(rows);
        const std::clock_t start = std::clock();
        for (int row = rows; row < rows + 1000; ++row) {
            grid.setRowCount(row + 1);
            grid.setCellText(row, 1, L"sheet");
            grid.ensureRowVisible(row);
            if (row % 100 == 0)
                grid.viewport()->repaint();
        }
        return std::clock() - start;
    };
    const std::clock_t few = processorTimeAt(20);
    EXPECT_LT(processorTimeAt(100'000), 5 * few);
}

}  // namespace
