// The rim of a frameless window: it draws the outline, and dragging it resizes the window.
#pragma once

#include <QWidget>

// Lies over the whole window but is masked to the rim, so everything inside still gets its mouse events.
class QvResizeBorder : public QWidget {
public:
    // With a width of 0 it is an outline only.
    QvResizeBorder(QWidget& window, int width);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    Qt::Edges edgesAt(QPoint point) const;

    int gripWidth_;
};
