#include "sheets/pencil.h"

#include <algorithm>
#include <cmath>

namespace sheets {
namespace {

// Grey levels of the lead where it covers the paper.
constexpr int kFirmGray = 25;
constexpr int kFaintGray = 85;
constexpr int kGraySpread = 15;  // between one pupil's fills
constexpr int kDarkestErasure = 190;
constexpr int kLightestErasure = 235;

constexpr double kLeadWidth = 2.4;
constexpr double kLeadGrain = 0.25;
constexpr double kStrokePitch = 0.9;
constexpr double kStrokeWobble = 0.9;

constexpr double kPartialChance = 0.1;
constexpr double kLeastPartialShare = 0.7;  // of the bubble's width
constexpr double kErasureChance = 0.08;
constexpr double kSloppyAim = 1.2;

// A round fill: pixels of the joined page image and shares of the circle's radius.
constexpr double kRoundAim = 0.6;
constexpr double kLeastReach = 0.85;
constexpr double kMostReach = 1.08;
constexpr double kBareSideChance = 0.12;
constexpr double kLeastCoveredWidth = 0.75;  // of the diameter, when one side is left bare

}  // namespace

Pencil::Pencil(Canvas& canvas, Dice dice, bool sloppy)
    : canvas_(canvas),
      dice_(dice),
      sloppy_(sloppy),
      usualGray_(sloppy ? dice_.whole(kFirmGray, kFaintGray) : kFirmGray) {}

void Pencil::fill(cv::Rect2d bubble) {
    if (sloppy_) {
        bubble += dice_.offset(kSloppyAim);
        if (dice_.chance(kPartialChance)) {
            const double missed = bubble.width * (1 - dice_.real(kLeastPartialShare, 1));
            bubble.x += dice_.real(0, missed);
            bubble.width -= missed;
        }
    }
    shade(bubble, usualGray_ + dice_.whole(-kGraySpread, kGraySpread));
}

void Pencil::fillRound(cv::Rect2d bubble) {
    const double aim = sloppy_ ? kSloppyAim : kRoundAim;
    const cv::Point2d center = centerOf(bubble) + dice_.offset(aim);
    const double radius = bubble.width / 2 * dice_.real(kLeastReach, kMostReach);
    const double width = 2 * radius * (dice_.chance(kBareSideChance) ? dice_.real(kLeastCoveredWidth, 1) : 1);
    shadeDisc(center, radius, width, usualGray_ + dice_.whole(-kGraySpread, kGraySpread), bubble.height / bubble.width);
}

void Pencil::choose(const std::vector<cv::Rect>& bubbles, const std::vector<size_t>& chosen, bool round) {
    if (sloppy_ && ! chosen.empty() && dice_.chance(kErasureChance)) {
        const cv::Rect regretted = dice_.pick(bubbles);
        const int gray = dice_.whole(kDarkestErasure, kLightestErasure);
        if (round)
            shadeDisc(centerOf(regretted), regretted.width / 2.0, regretted.width, gray,
                      static_cast<double>(regretted.height) / regretted.width);
        else
            shade(regretted, gray);
    }
    for (const size_t index : chosen) {
        if (round)
            fillRound(bubbles.at(index));
        else
            fill(bubbles.at(index));
    }
}

// Up and down from left to right, without lifting the pencil.
void Pencil::shade(cv::Rect2d area, int gray) {
    const double inset = kLeadWidth / 2;
    const int strokes = cvRound((area.width - kLeadWidth) / kStrokePitch);
    Stroke zigzag;
    for (int i = 0; i <= strokes; ++i) {
        const cv::Point2d turn(area.x + inset + i * kStrokePitch, i % 2 == 0 ? area.y + inset : area.br().y - inset);
        zigzag.push_back(turn + dice_.offset(kStrokeWobble));
    }
    canvas_.draw(zigzag, {kLeadWidth, grayInk(gray), kLeadGrain}, dice_);
}

// As `shade`, but each stroke reaches only as far as the circle, over the first `width` of it from the left; an oval's
// strokes as far as the circle squeezed down to `aspect` of its height.
void Pencil::shadeDisc(cv::Point2d center, double radius, double width, int gray, double aspect) {
    const double inset = kLeadWidth / 2;
    const double reach = std::max(radius - inset, 0.0);
    const double left = center.x - radius + inset;
    const int strokes = cvRound((width - kLeadWidth) / kStrokePitch);
    Stroke zigzag;
    for (int i = 0; i <= strokes; ++i) {
        const double x = left + i * kStrokePitch;
        const double half = std::sqrt(std::max(reach * reach - (x - center.x) * (x - center.x), 0.0)) * aspect;
        const cv::Point2d turn(x, i % 2 == 0 ? center.y - half : center.y + half);
        zigzag.push_back(turn + dice_.offset(kStrokeWobble));
    }
    canvas_.draw(zigzag, {kLeadWidth, grayInk(gray), kLeadGrain}, dice_);
}

}  // namespace sheets
