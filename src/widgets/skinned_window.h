// A frameless window built from a layout of the skin; the base of every window and dialog.
#pragma once

#include <QDialog>
#include <optional>

#include "widgets/controls.h"

// The layout's top widget gives the window its size, minimum size and title, and two dynamic properties:
// `captionHeight`, the band that drags it, and `resizeBorder` (none when absent), both in pixels.
// Buttons named "minbtn", "maxbtn", "restorebtn" and "closebtn" work by themselves; "closebtn" rejects.
class QvSkinnedWindow : public QDialog, public QvControls {
public:
    explicit QvSkinnedWindow(const char* skinFile, QWidget* parent = nullptr, Qt::WindowType type = Qt::Dialog);

    // On the parent's window when there is one, else on the screen.
    void centre();

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void wireSystemButtons();
    void showWindowState();
    bool isOnCaption(const QMouseEvent& event) const;

    int captionHeight_ = 0;
    QWidget* resizeBorder_ = nullptr;
    std::optional<QPoint> captionGrip_;
};
