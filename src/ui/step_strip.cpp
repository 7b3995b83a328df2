#include "ui/step_strip.h"

#include <QPainter>
#include <array>

namespace {

constexpr std::array kPhaseNames = {"扫描试卷", "核对信息", "识别上传", "上传完成"};
constexpr int kPhaseCount = kPhaseNames.size();

// Sizes are pixels.
constexpr int kFontSize = 16;
constexpr double kBadgeSize = 26;
constexpr double kPillWidth = 132;
constexpr double kPillHeight = 40;
constexpr double kLinkGap = 8;

constexpr QRgb kBandColour = 0x2A68E6;
constexpr double kAheadOpacity = 0.6;

void paintTick(QPainter& painter, QPointF centre) {
    const std::array stroke = {centre + QPointF(-6, 0), centre + QPointF(-2, 4.5), centre + QPointF(6, -4.5)};
    painter.setPen(QPen(QColor(kBandColour), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(stroke.data(), stroke.size());
}

// A phase behind has a tick, the current one a white pill, one ahead an empty badge.
void paintPhase(QPainter& painter, const QRectF& pill, int phase, int current) {
    const double inset = (kPillHeight - kBadgeSize) / 2;
    const QRectF badge(pill.left() + inset, pill.top() + inset, kBadgeSize, kBadgeSize);
    const QColor ink = phase == current ? QColor(kBandColour) : QColor(Qt::white);

    if (phase == current) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(pill, kPillHeight / 2, kPillHeight / 2);
    }
    painter.setPen(QPen(ink, 1.5));
    painter.setBrush(phase <= current ? QBrush(ink) : QBrush());
    painter.drawEllipse(badge);
    painter.drawText(pill.adjusted(inset + kBadgeSize, 0, -inset, 0), Qt::AlignCenter, kPhaseNames.at(phase));

    if (phase < current) {
        paintTick(painter, badge.center());
    } else {
        painter.setPen(Qt::white);
        painter.drawText(badge, Qt::AlignCenter, QString::number(phase + 1));
    }
}

}  // namespace

void QvStepStrip::setPhase(QvPhase phase) {
    current_ = phase;
    update();
}

void QvStepStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont lettering = font();
    lettering.setPixelSize(kFontSize);
    painter.setFont(lettering);

    const int reached = static_cast<int>(current_);
    const double pitch = (width() - kPillWidth) / (kPhaseCount - 1);
    const double middle = height() / 2.0;
    for (int phase = 0; phase < kPhaseCount; ++phase) {
        const double left = phase * pitch;
        painter.setOpacity(phase > reached ? kAheadOpacity : 1);
        if (phase > 0) {
            painter.setPen(QPen(Qt::white, 2, phase > reached ? Qt::DotLine : Qt::SolidLine));
            painter.drawLine(QLineF(left - pitch + kPillWidth + kLinkGap, middle, left - kLinkGap, middle));
        }
        paintPhase(painter, QRectF(left, middle - kPillHeight / 2, kPillWidth, kPillHeight), phase, reached);
    }
}
