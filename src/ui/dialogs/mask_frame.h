// Dims a window and keeps the mouse from its controls while a message box is open.
#pragma once

#include <QPointer>
#include <QWidget>

// A child of the window and not a translucent window of its own, which would need a compositor.
class QvMaskFrame : public QWidget {
public:
    explicit QvMaskFrame(QWidget& window);

    // Shows the mask with `box`, one of its children, in the middle and holding the keyboard.
    void cover(QWidget& box);
    void uncover();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followWindow();

    QWidget* shownBox_ = nullptr;
    QPointer<QWidget> focusBefore_;
};
