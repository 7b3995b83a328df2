// The in-place editor of one grid cell: a line edit or a combo box that says when and how the edit ended.
#pragma once

#include <QWidget>
#include <functional>
#include <string>

#include "widgets/grid_cell.h"

class QComboBox;
class QLineEdit;

class LwGridEditor : public QWidget {
public:
    using EndHandler = std::function<void(LwGridEditEnd)>;

    LwGridEditor(const LwGridCell& cell, const QFont& font, EndHandler onEnd, QWidget* parent);

    void open(const QRect& cellRect);
    std::wstring text() const;

    // Hides the editor and deletes it once its own events have unwound. It reports nothing from here on.
    void discard();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeCombo(const LwGridCell& cell);
    bool endByKey(int key);
    void end(LwGridEditEnd reason);

    EndHandler onEnd_;
    bool discarded_ = false;
    QComboBox* combo_ = nullptr;
    QLineEdit* line_ = nullptr;  // the combo box's own when that is editable; none for a list
};
