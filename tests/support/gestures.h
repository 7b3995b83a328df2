// Mouse gestures that QtTest lacks, as real events on a widget.
#pragma once

#include <QtTest/qtestmouse.h>

#include <QApplication>
#include <QMouseEvent>

inline void moveWithButtonDown(QWidget* widget, QPoint to) {
    QMouseEvent move(QEvent::MouseMove, to, widget->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(widget, &move);
}

inline void dragMouse(QWidget* widget, QPoint from, QPoint to) {
    QTest::mousePress(widget, Qt::LeftButton, {}, from);
    moveWithButtonDown(widget, (from + to) / 2);
    moveWithButtonDown(widget, to);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, to);
}

// Positive notches scroll down.
inline void turnWheel(QWidget* widget, int notches) {
    constexpr int kNotch = 120;
    QWheelEvent wheel({}, {}, {}, {0, -kNotch * notches}, Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
}
