// A test that has an application to show widgets in.
#pragma once

#include <QtTest/qtestkeyboard.h>
#include <gtest/gtest.h>

#include <QApplication>

#include "support/gestures.h"

class WidgetTest : public testing::Test {
protected:
    static void show(QWidget& widget, QSize size) {
        widget.resize(size);
        widget.show();
        widget.activateWindow();
        settle();
    }

    // Scroll bars come and go through posted events, and one may bring the other.
    static void settle() {
        for (int round = 0; round < 3; ++round)
            QApplication::processEvents();
    }

private:
    int argc_ = 1;
    std::string name_ = "test";
    char* argv_ = name_.data();
    QApplication application_{argc_, &argv_};
};
