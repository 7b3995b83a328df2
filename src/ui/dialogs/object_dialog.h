// Asks what a rectangle drawn on the model paper holds.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>

#include "widgets/skinned_window.h"
#include "workflow/editing/object_info.h"

// Modal, beside the mouse pointer. `object` gives the first guess and is changed only on OK.
bool qvShowObjectDialog(QWidget& parent, QvObjectInfo& object, QV_MARKING_MODE editorMode);

class QvObjectDialog : public QvSkinnedWindow {
public:
    QvObjectDialog(QWidget* parent, const QvObjectInfo& preset, QV_MARKING_MODE editorMode);

    // As the controls stand.
    QvObjectInfo objectInfo() const;

private:
    QV_OBJECT_TYPE selectedType() const;
    void onTypeChanged();
    void fillItemTexts();

    QComboBox* const uiObjectTypeCombo = bind<QComboBox>("combo_object_type");
    QComboBox* const uiObjectOrientationCombo = bind<QComboBox>("combo_object_orientation");
    QComboBox* const uiObjectNumberCombo = bind<QComboBox>("combo_object_number");
    QComboBox* const uiObjectItemNumberCombo = bind<QComboBox>("combo_object_item_number");
    QLabel* const uiObjectNumberLabel = bind<QLabel>("label_object_number");
    QPlainTextEdit* const uiObjectItemTextEdit = bind<QPlainTextEdit>("edit_object_item_text");
    QWidget* const uiObjectOrientationGroup = bind("object_orientation_group");
    QWidget* const uiObjectNumberGroup = bind("object_number_group");
    QWidget* const uiObjectItemNumberGroup = bind("object_item_number_group");
    QWidget* const uiObjectItemTextGroup = bind("object_item_text_group");
};
