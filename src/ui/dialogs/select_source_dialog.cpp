#include "ui/dialogs/select_source_dialog.h"

#include <QListWidget>

#include "widgets/skinned_window.h"

namespace {

class QvSelectSourceDialog : public QvSkinnedWindow {
public:
    explicit QvSelectSourceDialog(QWidget& parent) : QvSkinnedWindow("select_source_frame.xml", &parent) {
        onClick("btn_ok", [this] { accept(); });
        onClick("btn_cancel", [this] { reject(); });
        connect(uiSourceList, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
        uiSourceList->setFocus();
        centre();
    }

    QListWidget* const uiSourceList = bind<QListWidget>("SourceList");
};

}  // namespace

std::optional<size_t> qvShowSelectSourceDialog(QWidget& parent, const std::vector<std::wstring>& names,
                                               size_t preselected) {
    QvSelectSourceDialog dialog(parent);
    for (const std::wstring& name : names)
        dialog.uiSourceList->addItem(qvToQt(name));
    dialog.uiSourceList->setCurrentRow(static_cast<int>(preselected));
    if (dialog.exec() != QDialog::Accepted || dialog.uiSourceList->currentRow() < 0)
        return std::nullopt;
    return dialog.uiSourceList->currentRow();
}
