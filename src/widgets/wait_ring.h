// The turning ring that says "please wait". It runs only while it can be seen.
#pragma once

#include <QVariantAnimation>
#include <QWidget>

class QvWaitRing : public QWidget {
public:
    explicit QvWaitRing(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent*) override { turn_.start(); }
    void hideEvent(QHideEvent*) override { turn_.stop(); }
    void paintEvent(QPaintEvent* event) override;

private:
    QVariantAnimation turn_;
};
