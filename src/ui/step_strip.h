// The strip in the title band that shows which of the four phases the work is in.
#pragma once

#include <QWidget>

enum class QvPhase { Scan, Check, Upload, Finish };

// Painted, so that it is sharp at any scale and fits a narrow window.
class QvStepStrip : public QWidget {
public:
    void setPhase(QvPhase phase);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QvPhase current_ = QvPhase::Scan;
};
