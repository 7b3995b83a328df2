#include "widgets/skinned_window.h"

#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include "widgets/resize_border.h"
#include "widgets/skin.h"

QvSkinnedWindow::QvSkinnedWindow(const char* skinFile, QWidget* parent, Qt::WindowType type)
    : QDialog(parent), QvControls(static_cast<QWidget&>(*this)) {
    setWindowFlags(type | Qt::FramelessWindowHint);

    QWidget* content = qvLoadLayout(skinFile, this);
    content->setProperty("role", "window");
    captionHeight_ = content->property("captionHeight").toInt();
    setWindowTitle(content->windowTitle());
    resize(content->size());

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(content);
    if (isWindow())
        resizeBorder_ = new QvResizeBorder(*this, content->property("resizeBorder").toInt());

    // Enter presses the button that the layout marks as the default, and no other.
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setAutoDefault(false);
    wireSystemButtons();
}

void QvSkinnedWindow::centre() {
    // A window of its own that the screen cannot hold, as at twice the scale on a small screen, is shrunk to fit as
    // far as its layout allows, so that its status bar is not lost below the screen.
    if (! parentWidget())
        resize(size().boundedTo(screen()->availableGeometry().size()));
    const QRect area = parentWidget() ? parentWidget()->window()->geometry() : screen()->availableGeometry();
    const QPoint corner = area.center() - rect().center();
    // A window larger than the screen keeps its title band within reach.
    const QRect desktop = screen()->availableVirtualGeometry();
    move(std::max(corner.x(), desktop.left()), std::max(corner.y(), desktop.top()));
}

void QvSkinnedWindow::wireSystemButtons() {
    const auto wire = [this](const char* name, auto slot) {
        if (auto* button = findChild<QPushButton*>(name))
            connect(button, &QPushButton::clicked, this, slot);
    };
    wire("minbtn", &QWidget::showMinimized);
    wire("maxbtn", &QWidget::showMaximized);
    wire("restorebtn", &QWidget::showNormal);
    wire("closebtn", &QDialog::reject);
}

void QvSkinnedWindow::showWindowState() {
    if (resizeBorder_)
        resizeBorder_->setVisible(! isMaximized());
    auto* maximise = findChild<QPushButton*>("maxbtn");
    auto* restore = findChild<QPushButton*>("restorebtn");
    if (maximise && restore) {
        maximise->setVisible(! isMaximized());
        restore->setVisible(isMaximized());
    }
}

void QvSkinnedWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange)
        showWindowState();
    QDialog::changeEvent(event);
}

void QvSkinnedWindow::resizeEvent(QResizeEvent* event) {
    if (resizeBorder_)
        resizeBorder_->setGeometry(rect());
    QDialog::resizeEvent(event);
}

bool QvSkinnedWindow::isOnCaption(const QMouseEvent& event) const {
    return event.button() == Qt::LeftButton && event.pos().y() < captionHeight_;
}

void QvSkinnedWindow::mousePressEvent(QMouseEvent* event) {
    if (isOnCaption(*event))
        captionGrip_ = event->pos();
}

// The window manager takes over at the first move and not at the press, as it would swallow a double click.
void QvSkinnedWindow::mouseMoveEvent(QMouseEvent* event) {
    if (! captionGrip_ || ! event->buttons().testFlag(Qt::LeftButton))
        return;
    if (isWindow() && windowHandle()->startSystemMove())
        captionGrip_.reset();
    else
        move(pos() + event->pos() - *captionGrip_);
}

void QvSkinnedWindow::mouseReleaseEvent(QMouseEvent*) {
    captionGrip_.reset();
}

void QvSkinnedWindow::mouseDoubleClickEvent(QMouseEvent* event) {
    if (isOnCaption(*event) && findChild<QPushButton*>("maxbtn"))
        setWindowState(windowState() ^ Qt::WindowMaximized);
}
