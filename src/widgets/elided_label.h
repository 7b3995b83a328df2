// A one-line label for names of any length: what does not fit ends in an ellipsis.
#pragma once

#include <QLabel>

class QvElidedLabel : public QLabel {
public:
    using QLabel::QLabel;

    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};
