#include "ui/step_page.h"

#include "ui/dialogs/message_box.h"

void QvStepPage::showWaitBox() const {
    qvShowWaitBox(host.frame());
}

void QvStepPage::showWarning(const std::wstring& text) const {
    qvShowPlainMessageBox(host.frame(), text);
}
