// The operator's gestures on the positioning page and in the editor. Points are pixels of the shown image.
#pragma once

#include <QAbstractItemView>
#include <QComboBox>
#include <QScrollBar>

#include "ui/window_fixture.h"

class EditorFixture : public WindowFixture {
protected:
    static constexpr int kArrowInset = 8;

    QvEditorPage& editor() const { return window->editorPage; }
    QvQuestionImageBox& sheetView() const { return editor().questionImageBox; }
    QvRotateRectImageBox& pageView() const { return window->positionPage.rotateBox; }

    static cv::Point centreOf(const cv::Rect& rect) { return (rect.tl() + rect.br()) / 2; }

    static void scrollTo(LwcvImageBox& view, cv::Point point) {
        settle();
        view.horizontalScrollBar()->setValue(cvRound(point.x * view.zoom()) - view.viewport()->width() / 2);
        view.verticalScrollBar()->setValue(cvRound(point.y * view.zoom()) - view.viewport()->height() / 2);
    }

    static void drag(LwcvImageBox& view, cv::Point from, cv::Point to) {
        scrollTo(view, (from + to) / 2);
        dragMouse(view.viewport(), view.imageToClient(from), view.imageToClient(to));
    }

    void draw(const cv::Rect& rect) { drag(sheetView(), rect.tl(), rect.br()); }

    // Opens the list by its arrow and clicks the entry. What the list lacks is typed.
    static void choose(QComboBox& combo, const QString& text) {
        const int entry = combo.findText(text);
        if (entry < 0) {
            QTest::keyClick(&combo, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(&combo, text);
            return;
        }
        click(combo, {combo.width() - kArrowInset, combo.height() / 2});
        QAbstractItemView& list = *combo.view();
        ASSERT_TRUE(list.isVisible());
        const QModelIndex index = list.model()->index(entry, 0);
        list.scrollTo(index);
        click(*list.viewport(), list.visualRect(index).center());
        ASSERT_EQ(combo.currentText(), text);
    }

    // Sets the dialog's combo boxes, named without their "combo_object_", and confirms it.
    void draw(const cv::Rect& rect, const std::vector<std::pair<QString, QString>>& choices) {
        inNextDialog([choices](QWidget& dialog) {
            for (const auto& [name, text] : choices)
                choose(*dialog.findChild<QComboBox*>("combo_object_" + name), text);
            click(*dialog.findChild<QWidget*>("btn_ok"));
        });
        draw(rect);
        show(*window, window->size());
    }

    void rightClick(cv::Point point) {
        scrollTo(sheetView(), point);
        QTest::mouseClick(sheetView().viewport(), Qt::RightButton, {}, sheetView().imageToClient(point));
    }

    void deleteAt(cv::Point point) {
        rightClick(point);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->rect().center());
        show(*window, window->size());
    }

    void edit(LwGridCtl& grid, int row, int column, const QString& text) {
        settle();
        grid.ensureRowVisible(row);
        grid.ensureColumnVisible(column);
        click(*grid.viewport(), grid.cellRect(row, column).center());
        QTest::keyClicks(window->focusWidget(), text);
        QTest::keyClick(window->focusWidget(), Qt::Key_Return);
    }

    // The cells of a row, or of a column below its header, with blanks between them.
    static std::wstring rowOf(const LwGridCtl& grid, int row) {
        std::wstring texts = grid.cell(row, 0).text;
        for (int column = 1; column < grid.columnCount(); ++column)
            texts += L" " + grid.cell(row, column).text;
        return texts;
    }

    static std::wstring columnOf(const LwGridCtl& grid, int column) {
        std::wstring texts;
        for (int row = 1; row < grid.rowCount(); ++row)
            texts += (row > 1 ? L" " : L"") + grid.cell(row, column).text;
        return texts;
    }
};
