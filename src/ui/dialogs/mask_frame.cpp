#include "ui/dialogs/mask_frame.h"

#include <QEvent>
#include <QVBoxLayout>

#include "widgets/skin.h"

QvMaskFrame::QvMaskFrame(QWidget& window) : QWidget(&window) {
    hide();
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(qvLoadLayout("mask_frame.xml", this));
    window.installEventFilter(this);
}

void QvMaskFrame::cover(QWidget& box) {
    if (isHidden())
        focusBefore_ = window()->focusWidget();
    shownBox_ = &box;
    followWindow();
    raise();
    show();
    box.show();
    box.setFocus();
}

void QvMaskFrame::uncover() {
    // Left to itself, Qt would hand the keyboard to whichever control comes next.
    (focusBefore_ && focusBefore_->isVisible() ? focusBefore_.data() : window())->setFocus();
    hide();
}

bool QvMaskFrame::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::Resize && shownBox_)
        followWindow();
    return false;
}

void QvMaskFrame::followWindow() {
    setGeometry(parentWidget()->rect());
    shownBox_->move((width() - shownBox_->width()) / 2, (height() - shownBox_->height()) / 2);
}
