#include "widgets/wait_ring.h"

#include <QPainter>

namespace {

constexpr int kTurnMs = 1100;
// In the painter's sixteenths of a degree.
constexpr int kFullCircle = 360 * 16;
constexpr int kArc = 100 * 16;
// Shares of the widget's side.
constexpr double kStroke = 0.07;
constexpr double kInset = 0.16;

constexpr QRgb kTrackColour = 0xDCE7FB;
constexpr QRgb kArcColour = 0x3E82FE;

}  // namespace

QvWaitRing::QvWaitRing(QWidget* parent) : QWidget(parent) {
    turn_.setStartValue(kFullCircle);
    turn_.setEndValue(0);
    turn_.setDuration(kTurnMs);
    turn_.setLoopCount(-1);
    connect(&turn_, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void QvWaitRing::paintEvent(QPaintEvent*) {
    const double inset = width() * kInset;
    const QRectF circle = QRectF(rect()).adjusted(inset, inset, -inset, -inset);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(kTrackColour), width() * kStroke));
    painter.drawEllipse(circle);
    painter.setPen(QPen(QColor(kArcColour), width() * kStroke, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(circle, turn_.currentValue().toInt(), kArc);
}
