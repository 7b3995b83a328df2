#include "ui/dialogs/object_dialog.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

#include "foundation/text.h"

namespace {

// The dialog's corner from the pointer, in pixels: above and right of the rectangle just drawn.
constexpr QPoint kOffsetFromPointer(10, -250);

constexpr int kHorizontalEntry = 1;
constexpr int kDigitCount = 10;

struct CountRange {
    int first;
    int last;
    int preset;
};

constexpr CountRange kQuestionCounts{1, 20, 5};
constexpr CountRange kOptionCounts{2, 10, 4};
constexpr CountRange kNumberLengths{4, 14, 8};

void offerCounts(QComboBox& combo, CountRange range) {
    combo.clear();
    for (int count = range.first; count <= range.last; ++count)
        combo.addItem(QString::number(count));
    combo.setCurrentIndex(range.preset - range.first);
}

int countIn(const QComboBox& combo) {
    return lwLeadingInt(combo.currentText().toStdWString());
}

const char* countCaption(QV_OBJECT_TYPE type) {
    if (type == QV_OBJECT_FILLED_NUMBER)
        return "考号长度：";
    return type == QV_OBJECT_HANDWRITTEN_NUMBER ? "格子数量：" : "题目数量：";
}

QPoint cornerBesidePointer(const QWidget& dialog) {
    const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    const QRect desktop = (screen ? screen : dialog.screen())->availableGeometry();
    const QPoint wanted = QCursor::pos() + kOffsetFromPointer;
    return {std::max(std::min(wanted.x(), desktop.right() - dialog.width()), desktop.left()),
            std::max(std::min(wanted.y(), desktop.bottom() - dialog.height()), desktop.top())};
}

}  // namespace

bool qvShowObjectDialog(QWidget& parent, QvObjectInfo& object, QV_MARKING_MODE editorMode) {
    QvObjectDialog dialog(&parent, object, editorMode);
    dialog.move(cornerBesidePointer(dialog));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    object = dialog.objectInfo();
    return true;
}

QvObjectDialog::QvObjectDialog(QWidget* parent, const QvObjectInfo& preset, QV_MARKING_MODE editorMode)
    : QvSkinnedWindow("object_frame.xml", parent) {
    for (const QV_OBJECT_TYPE type : qvOfferedObjectTypes(editorMode))
        uiObjectTypeCombo->addItem(qvToQt(qvObjectTypeText(type)));
    uiObjectTypeCombo->setCurrentText(qvToQt(qvObjectTypeText(preset.type)));
    uiObjectOrientationCombo->setCurrentIndex(preset.horizontal ? kHorizontalEntry : 0);
    // Completing would turn a typed "1" into "10".
    uiObjectNumberCombo->setCompleter(nullptr);
    uiObjectItemNumberCombo->setCompleter(nullptr);
    // What a type without counts leaves in place and hands back.
    uiObjectNumberCombo->setEditText(QString::number(preset.number));
    uiObjectItemNumberCombo->setEditText(QString::number(preset.itemNumber));
    uiObjectItemTextEdit->setPlainText(qvToQt(qvItemTextsToLines(preset.itemTexts)));
    uiObjectTypeCombo->setFocus();
    onTypeChanged();

    connect(uiObjectTypeCombo, &QComboBox::currentIndexChanged, this, &QvObjectDialog::onTypeChanged);
    connect(uiObjectItemNumberCombo, &QComboBox::currentTextChanged, this, &QvObjectDialog::fillItemTexts);
    onClick("btn_ok", [this] { accept(); });
    onClick("btn_cancel", [this] { reject(); });
}

QV_OBJECT_TYPE QvObjectDialog::selectedType() const {
    return qvObjectTypeFromText(uiObjectTypeCombo->currentText().toStdWString());
}

void QvObjectDialog::onTypeChanged() {
    const QV_OBJECT_TYPE type = selectedType();
    const bool choice = qvIsChoiceObject(type);
    const bool counted = choice || type == QV_OBJECT_FILLED_NUMBER || type == QV_OBJECT_HANDWRITTEN_NUMBER;
    uiObjectOrientationGroup->setVisible(counted);
    uiObjectNumberGroup->setVisible(counted);
    uiObjectItemNumberGroup->setVisible(choice);
    uiObjectItemTextGroup->setVisible(choice || type == QV_OBJECT_FILLED_NUMBER);

    uiObjectNumberLabel->setText(countCaption(type));
    if (choice) {
        offerCounts(*uiObjectNumberCombo, kQuestionCounts);
        offerCounts(*uiObjectItemNumberCombo, kOptionCounts);
        fillItemTexts();
    } else if (counted) {
        offerCounts(*uiObjectNumberCombo, kNumberLengths);
        if (type == QV_OBJECT_HANDWRITTEN_NUMBER)
            uiObjectOrientationCombo->setCurrentIndex(kHorizontalEntry);
        else
            fillItemTexts();
    }
}

void QvObjectDialog::fillItemTexts() {
    uiObjectItemTextEdit->setPlainText(qvToQt(qvDefaultItemLines(selectedType(), countIn(*uiObjectItemNumberCombo))));
}

QvObjectInfo QvObjectDialog::objectInfo() const {
    QvObjectInfo object;
    object.type = selectedType();
    object.horizontal = uiObjectOrientationCombo->currentIndex() == kHorizontalEntry;
    object.number = countIn(*uiObjectNumberCombo);
    object.itemNumber = object.type == QV_OBJECT_FILLED_NUMBER ? kDigitCount : countIn(*uiObjectItemNumberCombo);
    object.itemTexts = qvItemTextsFromLines(uiObjectItemTextEdit->toPlainText().toStdWString(), object.itemNumber);
    return object;
}
