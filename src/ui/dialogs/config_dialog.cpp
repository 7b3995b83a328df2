#include "ui/dialogs/config_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaProperty>

#include "ui/dialogs/option_rows.h"
#include "ui/working_folders.h"
#include "widgets/skin.h"
#include "widgets/skinned_window.h"

namespace {

// Pixels.
constexpr int kBasicWidth = 225;
constexpr int kAdvancedWidth = 630;
constexpr int kRowHeight = 30;
constexpr int kHintWidth = 180;
constexpr int kGap = 4;
constexpr int kFontHeight = 12;

enum Column { kLabelColumn, kEditorColumn, kHintColumn };

QWidget* makeEditor(const QvOptionEditor& editor) {
    const QString shown = qvToQt(editor.show());
    if (editor.items.empty())
        return new QLineEdit(shown);
    auto* combo = new QComboBox;
    for (const std::wstring& item : editor.items)
        combo->addItem(qvToQt(item));
    combo->setMaxVisibleItems(combo->count());
    combo->setCurrentIndex(combo->findText(shown));
    if (editor.freeTextName) {
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->lineEdit()->setObjectName(editor.freeTextName);
        combo->setEditText(shown);
    }
    return combo;
}

// An edit's text and a combo's current text are each its class's "user" property.
std::wstring textOf(const QWidget& editor) {
    return editor.metaObject()->userProperty().read(&editor).toString().toStdWString();
}

class QvConfigDialog : public QvSkinnedWindow {
public:
    QvConfigDialog(QWidget& parent, QvConfig settings)
        : QvSkinnedWindow("option_frame.xml", &parent), config(std::move(settings)) {
        for (const QvOptionRow& row : rows_)
            addRow(*bind(row.hint ? "advanced_options" : "basic_options"), row);
        for (QWidget* control : findChildren<QWidget*>())
            control->setFont(qvSkinFont("宋体", kFontHeight));
        onClick("btn_advanced_options", [this] { showAdvancedOptions(uiAdvancedOptionsLayout->isHidden()); });
        onClick("btn_ok", [this] { onOk(); });
        onClick("btn_cancel", [this] { reject(); });
        showAdvancedOptions(false);
        centre();
    }

    QvConfig config;

private:
    static QGridLayout& gridOf(QWidget& column) {
        if (! column.layout()) {
            auto* grid = new QGridLayout(&column);
            grid->setContentsMargins(0, 0, 0, 0);
            grid->setSpacing(0);
            grid->setAlignment(Qt::AlignTop);
            grid->setColumnStretch(kEditorColumn, 1);
        }
        return static_cast<QGridLayout&>(*column.layout());
    }

    static void addRow(QWidget& column, const QvOptionRow& row) {
        QGridLayout& grid = gridOf(column);
        const int line = grid.rowCount();
        QWidget* editor = makeEditor(row.editor);
        editor->setObjectName(row.name);
        editor->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        grid.setRowMinimumHeight(line, kRowHeight);
        grid.addWidget(new QLabel(row.label), line, kLabelColumn, Qt::AlignRight);
        grid.addWidget(editor, line, kEditorColumn);
        if (row.hint) {
            auto* hint = new QLabel(row.hint);
            hint->setProperty("role", "error");
            hint->setFixedWidth(kHintWidth);
            hint->setIndent(kGap);
            grid.addWidget(hint, line, kHintColumn);
        }
    }

    void showAdvancedOptions(bool show) {
        uiAdvancedOptionsLayout->setVisible(show);
        setFixedSize(show ? kAdvancedWidth : kBasicWidth, height());
    }

    void onOk() {
        for (const QvOptionRow& row : rows_)
            row.editor.store(textOf(*bind(row.name)));
        if (qvMakeWorkingFolders(*this, config))
            accept();
    }

    const std::vector<QvOptionRow> rows_ = qvOptionRows(config);
    QWidget* const uiAdvancedOptionsLayout = bind("advanced_options");
};

}  // namespace

bool qvShowConfigDialog(QWidget& parent, QvConfig& config) {
    QvConfigDialog dialog(parent, config);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    config = dialog.config;
    return true;
}
