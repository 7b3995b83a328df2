#include "ui/dialogs/message_box.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <deque>

#include "ui/dialogs/mask_frame.h"
#include "widgets/skinned_window.h"

namespace {

constexpr char kBoxName[] = "QvMessageBox";

class QvMessageBox : public QvSkinnedWindow {
public:
    explicit QvMessageBox(QvMaskFrame& maskFrame)
        : QvSkinnedWindow("message_box.xml", &maskFrame, Qt::Widget), mask_(maskFrame) {
        setObjectName(kBoxName);
        onClick("btn_ok", [this] { answer(QVMB_RESULT_OK); });
        onClick("btn_cancel", [this] { answer(QVMB_RESULT_CANCEL); });
    }

    void request(const QvMessageBoxRequest& wanted) {
        requests_.push_back(wanted);
        if (requests_.size() == 1)
            showFront();
    }

    void setWaitText(const std::wstring& text) {
        const auto waitBox = findWaitBox();
        if (waitBox == requests_.end())
            return;
        waitBox->message = text;
        uiMsgLabel->setText(qvToQt(requests_.front().message));
    }

    void closeWaitBox() {
        const auto waitBox = findWaitBox();
        if (waitBox == requests_.end())
            return;
        if (waitBox == requests_.begin())
            answer(QVMB_RESULT_CLOSE);
        else
            requests_.erase(waitBox);
    }

    // The close button and Escape.
    void reject() override {
        if (! requests_.empty() && ! requests_.front().isWaitBox())
            answer(QVMB_RESULT_CLOSE);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        // A key that is still held from an edit must not answer a box that nobody has read.
        if (event->isAutoRepeat())
            return;
        if (enter)
            pressFocusedButton();
        else if (event->key() == Qt::Key_Escape)
            reject();
    }

    // Tab stays in the box, away from the controls under the mask.
    bool focusNextPrevChild(bool) override {
        QPushButton* next = uiOkButton->hasFocus() ? uiCancelButton : uiOkButton;
        if (next->isVisible())
            next->setFocus(Qt::TabFocusReason);
        return true;
    }

private:
    std::deque<QvMessageBoxRequest>::iterator findWaitBox() {
        return std::ranges::find_if(requests_, &QvMessageBoxRequest::isWaitBox);
    }

    void pressFocusedButton() {
        QPushButton* button = uiCancelButton->hasFocus() ? uiCancelButton : uiOkButton;
        if (button->isVisible())
            button->click();
    }

    // The request stays at the front while its callback runs, so a box that the callback asks for is queued.
    void answer(QVMB_RESULT result) {
        if (requests_.empty())
            return;
        if (const auto callback = requests_.front().callback)
            callback->onResult(result);
        requests_.pop_front();
        if (requests_.empty())
            mask_.uncover();
        else
            showFront();
    }

    void showFront() {
        const QvMessageBoxRequest& front = requests_.front();
        uiMsgLabel->setText(qvToQt(front.message));
        uiTitleLabel->setText(qvToQt(front.title));
        uiWaitIcon->setVisible(front.icon == QVMB_ICON_WAIT);
        uiWarningIcon->setVisible(front.icon == QVMB_ICON_WARNING);
        uiOkButton->setVisible((front.buttons & QVMB_BUTTONS_OK) != 0);
        uiCancelButton->setVisible((front.buttons & QVMB_BUTTONS_CANCEL) != 0);
        uiCloseButton->setVisible(! front.isWaitBox());
        growToText();
        mask_.cover(*this);
    }

    void growToText() {
        ensurePolished();
        const int wanted = std::min(heightForWidth(usualSize_.width()), mask_.parentWidget()->height());
        resize(usualSize_.width(), std::max(usualSize_.height(), wanted));
    }

    QvMaskFrame& mask_;
    const QSize usualSize_ = size();
    std::deque<QvMessageBoxRequest> requests_;  // the front one is shown

    QPushButton* const uiOkButton = bind<QPushButton>("btn_ok");
    QPushButton* const uiCancelButton = bind<QPushButton>("btn_cancel");
    QPushButton* const uiCloseButton = bind<QPushButton>("closebtn");
    QWidget* const uiWaitIcon = bind("icon_wait");
    QWidget* const uiWarningIcon = bind("icon_warning");
    QLabel* const uiTitleLabel = bind<QLabel>("lab_title");
    QLabel* const uiMsgLabel = bind<QLabel>("lab_msg");
};

class ConfirmationCallback : public QvMessageBoxCallBack {
public:
    explicit ConfirmationCallback(std::function<void()> action) : onOk_(std::move(action)) {}

    void onResult(QVMB_RESULT result) override {
        if (result == QVMB_RESULT_OK)
            onOk_();
    }

private:
    std::function<void()> onOk_;
};

// Made on first use and owned by the window.
QvMessageBox& boxOf(QWidget& parent) {
    QWidget* window = parent.window();
    for (QWidget* box : window->findChildren<QWidget*>(kBoxName)) {
        if (box->window() == window)
            return static_cast<QvMessageBox&>(*box);
    }
    return *new QvMessageBox(*new QvMaskFrame(*window));
}

}  // namespace

void qvShowMessageBox(QWidget& parent, const QvMessageBoxRequest& request) {
    boxOf(parent).request(request);
}

void qvShowPlainMessageBox(QWidget& parent, const std::wstring& message) {
    qvShowMessageBox(parent, {message, nullptr, QVMB_BUTTONS_OK, QVMB_ICON_WARNING, {}});
}

void qvShowConfirmation(QWidget& parent, const std::wstring& message, std::function<void()> onOk) {
    qvShowMessageBox(
        parent, {message, new ConfirmationCallback(std::move(onOk)), QVMB_BUTTONS_OK_CANCEL, QVMB_ICON_WARNING, {}});
}

void qvShowWaitBox(QWidget& parent) {
    qvShowMessageBox(parent, {kWaitBoxText, nullptr, QVMB_BUTTONS_NONE, QVMB_ICON_WAIT, {}});
}

void qvSetMessageBoxText(QWidget& parent, const std::wstring& text) {
    boxOf(parent).setWaitText(text);
}

void qvCloseMessageBox(QWidget& parent) {
    boxOf(parent).closeWaitBox();
}
