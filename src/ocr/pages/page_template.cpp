#include "ocr/pages/page_template.h"

#include <algorithm>

#include "imaging/image_helpers.h"
#include "ocr/pages/angles.h"
#include "ocr/pages/page_geometry.h"

namespace {

constexpr double kMaxPageSkewDegrees = 8;
constexpr double kMaxMarkTiltDegrees = 6;
constexpr double kWorthlessTiltDegrees = 4;

// The least share of the searched area's height that a frame spans.
constexpr double kMinSpan = 0.65;

// How far a mark may be from its slot, in pixels at 100 dpi.
constexpr double kSlotReachX = 100;
constexpr double kSlotReachY = 12;

// What a mark's nearness to a slot is made of, and then its claim to that slot.
constexpr double kNearnessXWeight = 0.7;
constexpr double kNearnessYWeight = 0.3;
constexpr double kClaimScoreWeight = 0.4;
constexpr double kClaimNearnessWeight = 0.4;
constexpr double kClaimTiltWeight = 0.2;

constexpr unsigned kMinMarks = 7;
constexpr double kMinPageScore = 0.25;

struct QvMarkSlot {
    QV_MARK_KIND kind;
    double x;
    double y;
    const QvPageMark* mark = nullptr;
    double best = 0;
};

using Slots = std::array<QvMarkSlot, 10>;

// In pixels at 100 dpi from the top-left corner mark.
Slots slotsOf(cv::Size2f frame) {
    const auto [w, h] = frame;
    return {{
        {QV_MARK_BAR, 160, h},
        {QV_MARK_BAR, w - 120, h},
        {QV_MARK_SQUARE, 0, 0},
        {QV_MARK_SQUARE, 0, h},
        {QV_MARK_SQUARE, w, h},
        {QV_MARK_SQUARE, w, 0},
        {QV_MARK_SQUARE, 132, 0},
        {QV_MARK_SQUARE, w - 114, 0},
        {QV_MARK_SQUARE, 70, h},
        {QV_MARK_SQUARE, w - 160, h},
    }};
}

bool spansArea(const cv::RotatedRect& frame, cv::Size area) {
    const bool sideways = cvRound(qvNormalizedAngle(frame.angle) / kRightAngle) % 2 == 1;
    return frame.size.height >= kMinSpan * (sideways ? area.width : area.height);
}

double similarity(const QvMarkSlot& slot, const QvPageMark& mark, cv::Point2f inFrame) {
    const double dx = std::abs(inFrame.x - slot.x);
    const double dy = std::abs(inFrame.y - slot.y);
    if (slot.kind != mark.kind || dx > kSlotReachX || dy > kSlotReachY)
        return 0;
    return kNearnessXWeight * (1 - dx / kSlotReachX) + kNearnessYWeight * (1 - dy / kSlotReachY);
}

// The mark competes only for the slot that it is nearest to.
void offer(Slots& slots, const QvPageMark& mark, cv::Point2f inFrame, double pageAngle) {
    const double tilt =
        mark.kind == QV_MARK_SQUARE ? qvSkewOf(pageAngle - mark.angle) : qvAngleDifference(pageAngle, mark.angle);
    const auto similarityTo = [&](const QvMarkSlot& slot) { return similarity(slot, mark, inFrame); };
    QvMarkSlot& slot = *std::ranges::max_element(slots, {}, similarityTo);
    if (tilt > kMaxMarkTiltDegrees || similarityTo(slot) <= 0)
        return;
    const double total = kClaimScoreWeight * mark.score + kClaimNearnessWeight * similarityTo(slot) +
                         kClaimTiltWeight * (1 - tilt / kWorthlessTiltDegrees);
    if (total > slot.best) {
        slot.mark = &mark;
        slot.best = total;
    }
}

QvPageLocation pageOf(const cv::RotatedRect& frame, const Slots& slots) {
    QvPageLocation page{.marks = {}, .position = frame, .score = 0, .kind = kQvLocatedPageKind};
    for (const QvMarkSlot& slot : slots) {
        if (slot.mark)
            page.marks.push_back(*slot.mark);
        page.score += slot.best;
    }
    page.score /= static_cast<double>(slots.size());
    return page;
}

}  // namespace

std::optional<QvPageLocation> qvMatchPageTemplate(const cv::RotatedRect& frame, cv::Size area,
                                                  const std::vector<QvPageMark>& marks, const QvDiscernParams& params) {
    if (qvSkewOf(frame.angle) > kMaxPageSkewDegrees || ! spansArea(frame, area))
        return std::nullopt;
    const cv::Mat toFrame = lwcvUprightTransform(frame, frame.size);
    Slots slots = slotsOf(frame.size);
    for (const QvPageMark& mark : marks)
        offer(slots, mark, lwcvTransformPoint(toFrame, mark.center), frame.angle);

    QvPageLocation page = pageOf(frame, slots);
    const bool hasBar = std::ranges::count(page.marks, QV_MARK_BAR, &QvPageMark::kind) > 0;
    if (! hasBar || page.marks.size() < std::max(kMinMarks, static_cast<unsigned>(params.minPageAnchorNum)) ||
        page.score < kMinPageScore)
        return std::nullopt;
    return page;
}
