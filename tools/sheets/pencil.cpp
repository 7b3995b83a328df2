#include "sheets/pencil.h"

#include <algorithm>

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

void Pencil::choose(const std::vector<cv::Rect>& bubbles, const std::vector<size_t>& chosen) {
    if (sloppy_ && ! chosen.empty() && dice_.chance(kErasureChance)) {
        const cv::Rect regretted = dice_.pick(bubbles);
        shade(regretted, dice_.whole(kDarkestErasure, kLightestErasure));
    }
    for (const size_t index : chosen)
        fill(bubbles.at(index));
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

}  // namespace sheets
