#include "widgets/resize_border.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace {

// How far along an edge a corner reaches, in pixels.
constexpr int kCornerReach = 16;
constexpr QRgb kOutlineColour = 0x6F9BEF;

Qt::CursorShape cursorFor(Qt::Edges edges) {
    if (edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge))
        return Qt::SizeFDiagCursor;
    if (edges == (Qt::RightEdge | Qt::TopEdge) || edges == (Qt::LeftEdge | Qt::BottomEdge))
        return Qt::SizeBDiagCursor;
    return edges.testAnyFlags(Qt::LeftEdge | Qt::RightEdge) ? Qt::SizeHorCursor : Qt::SizeVerCursor;
}

}  // namespace

QvResizeBorder::QvResizeBorder(QWidget& window, int width) : QWidget(&window), gripWidth_(width) {
    setMouseTracking(true);
    setAttribute(Qt::WA_TransparentForMouseEvents, gripWidth_ == 0);
}

void QvResizeBorder::resizeEvent(QResizeEvent*) {
    const int rim = std::max(gripWidth_, 1);
    setMask(QRegion(rect()) - rect().adjusted(rim, rim, -rim, -rim));
}

void QvResizeBorder::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(QColor(kOutlineColour));
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

void QvResizeBorder::mouseMoveEvent(QMouseEvent* event) {
    setCursor(cursorFor(edgesAt(event->pos())));
}

void QvResizeBorder::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        window()->windowHandle()->startSystemResize(edgesAt(event->pos()));
}

Qt::Edges QvResizeBorder::edgesAt(QPoint point) const {
    Qt::Edges edges;
    edges.setFlag(Qt::LeftEdge, point.x() < kCornerReach);
    edges.setFlag(Qt::RightEdge, point.x() >= width() - kCornerReach);
    edges.setFlag(Qt::TopEdge, point.y() < kCornerReach);
    edges.setFlag(Qt::BottomEdge, point.y() >= height() - kCornerReach);
    return edges;
}
