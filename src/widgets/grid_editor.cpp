#include "widgets/grid_editor.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <utility>

namespace {

// A cell is smaller than the form controls that the style sheet is written for.
constexpr auto kCompactStyle =
    "QLineEdit, QComboBox { min-height: 0; min-width: 0; padding: 0 1px; border: 1px solid #0078d7;"
    " border-radius: 0; background: white; font-size: %1px; }"
    "QComboBox QLineEdit { border: none; padding: 0; }"
    "QComboBox::drop-down { width: 14px; border: none; }"
    "QComboBox QAbstractItemView { min-width: 80px; }";

}  // namespace

LwGridEditor::LwGridEditor(const LwGridCell& cell, const QFont& font, EndHandler onEnd, QWidget* parent)
    : QWidget(parent), onEnd_(std::move(onEnd)) {
    setStyleSheet(QString(kCompactStyle).arg(QFontInfo(font).pixelSize()));
    if (cell.editType == LW_GRID_EDIT_TEXT)
        line_ = new QLineEdit(this);
    QWidget* input = line_ ? line_ : makeCombo(cell);
    input->setFont(font);
    input->installEventFilter(this);
    setFocusProxy(input);
    if (line_) {
        line_->setText(QString::fromStdWString(cell.text));
        line_->selectAll();
    }
}

QWidget* LwGridEditor::makeCombo(const LwGridCell& cell) {
    combo_ = new QComboBox(this);
    if (cell.options) {
        for (const std::wstring& option : *cell.options)
            combo_->addItem(QString::fromStdWString(option));
    }
    combo_->setCurrentIndex(combo_->findText(QString::fromStdWString(cell.text)));
    if (cell.editType == LW_GRID_EDIT_COMBO) {
        combo_->setEditable(true);
        combo_->setCompleter(nullptr);
        combo_->setInsertPolicy(QComboBox::NoInsert);
        line_ = combo_->lineEdit();
    }
    connect(combo_, &QComboBox::activated, this, [this] { end(LwGridEditEnd::Confirmed); });
    return combo_;
}

void LwGridEditor::open(const QRect& cellRect) {
    setGeometry(cellRect);
    focusProxy()->setGeometry(rect());
    show();
    setFocus();
    if (! line_)
        combo_->showPopup();
}

std::wstring LwGridEditor::text() const {
    return (line_ ? line_->text() : combo_->currentText()).toStdWString();
}

void LwGridEditor::discard() {
    discarded_ = true;
    if (combo_)
        combo_->hidePopup();
    hide();
    deleteLater();
}

bool LwGridEditor::eventFilter(QObject* /*watched*/, QEvent* event) {
    if (event->type() == QEvent::KeyPress)
        return endByKey(static_cast<QKeyEvent*>(event)->key());
    // The editor's own list and context menu borrow the focus without ending the edit.
    if (event->type() == QEvent::FocusOut && ! QApplication::activePopupWidget())
        end(LwGridEditEnd::FocusLost);
    return false;
}

bool LwGridEditor::endByKey(int key) {
    if (key != Qt::Key_Escape && key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    end(key == Qt::Key_Escape ? LwGridEditEnd::Cancelled : LwGridEditEnd::Confirmed);
    return true;
}

void LwGridEditor::end(LwGridEditEnd reason) {
    if (! discarded_)
        onEnd_(reason);
}
