#include "ocr/grids/full_filling_probability.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cstdint>
#include <span>

#include "foundation/check.h"
#include "imaging/image_helpers.h"
#include "ocr/grids/rects.h"

namespace {

constexpr int kGrayLevels = 256;
using Histogram = LwcvHistogram;

struct CurvePoint {
    double gray;
    double probability;
};

// Nearly flat in the middle: a grey that could be either stays close to undecided.
constexpr std::array<CurvePoint, 7> kFillCurve{
    {{0, 1}, {32, 0.95}, {96, 0.55}, {128, 0.5}, {160, 0.45}, {224, 0.05}, {256, 0}}};

struct OccupiedLevels {
    int darkest;
    int lightest;
};

// Of a histogram with at least one pixel.
OccupiedLevels occupiedLevelsOf(const Histogram& histogram) {
    const auto occupied = [](int count) { return count != 0; };
    const auto darkest = std::ranges::find_if(histogram, occupied);
    const auto lightest = std::ranges::find_if(histogram.rbegin(), histogram.rend(), occupied);
    QV_ASSERT(darkest != histogram.end());
    return {static_cast<int>(darkest - histogram.begin()), static_cast<int>(histogram.rend() - lightest) - 1};
}

// The histogram smoothed with weights of kCentreWeight - |offset| out to kRadius levels: kCentreWeight - kRadius
// throughout, plus a triangle. Each is a sum that slides one level at a time, the triangle's as the levels above it
// gain a step and those at and below it lose one. Its first highest level.
int smoothedMode(const Histogram& histogram) {
    constexpr int kRadius = 12;
    constexpr int kCentreWeight = 24;
    constexpr int kFlat = kCentreWeight - kRadius;
    // Levels from kFirst on, so that no sum reaches outside.
    constexpr int kFirst = -2 * kRadius - 1;
    std::array<int, kGrayLevels - 2 * kFirst> counts{};
    std::ranges::copy(histogram, counts.begin() - kFirst);
    const auto at = [&](int level) { return counts[level - kFirst]; };
    // A level more than kRadius from every pixel's smooths to 0, and one of a pixel to more, so only the levels
    // near the pixels' are smoothed. Just below those, every sum is 0.
    const OccupiedLevels occupied = occupiedLevelsOf(histogram);
    const int from = std::max(occupied.darkest - kRadius, 0);
    const int to = std::min(occupied.lightest + kRadius, kGrayLevels - 1);
    int flat = 0;       // of the levels within kRadius
    int triangle = 0;   // kRadius - |offset| for each within
    int above = 0;      // of the kRadius levels above
    int atOrBelow = 0;  // of the kRadius levels from this one down
    int highest = -1;
    int mode = 0;
    for (int level = occupied.darkest - kRadius - 1; level < to;) {
        triangle += above - atOrBelow;
        flat += at(level + kRadius + 1) - at(level - kRadius);
        above += at(level + kRadius + 1) - at(level + 1);
        atOrBelow += at(level + 1) - at(level - kRadius + 1);
        ++level;
        if (const int smoothed = kFlat * flat + triangle; level >= from && smoothed > highest) {
            highest = smoothed;
            mode = level;
        }
    }
    return mode;
}

int median(const Histogram& histogram, int pixels) {
    int level = 0;
    for (int remaining = pixels / 2; histogram[level] < remaining; ++level)
        remaining -= histogram[level];
    return level;
}

// Without the printed outline.
cv::Rect insideOf(const cv::Rect& option, const cv::Mat& gray) {
    return qvClipRect(qvGrowRect(option, -1), gray.size());
}

// The grey that parts filled from empty options, and how far to trust it.
struct Divide {
    double gray;
    double trust;
};

// Options that look alike are all empty or all filled, so the divide lies beside them.
Divide divideBeside(double darkest, double lightest, Divide between) {
    constexpr double kAllLightAbove = 128;
    constexpr double kAllDarkBelow = 180;
    constexpr double kLightestDivide = 180;
    constexpr double kDarkestDivide = 120;
    constexpr double kClearance = 31;
    constexpr double kSpreadOfNoTrust = 60;
    constexpr double kMinTrust = 0.1;
    const double spread = lightest - darkest;
    const double clearance = std::max(kClearance - spread, 1.0);
    const double trust = std::clamp(1 - spread / kSpreadOfNoTrust, kMinTrust, 1.0);
    if (darkest > kAllLightAbove)
        return {std::min(darkest - clearance, kLightestDivide), trust};
    if (lightest < kAllDarkBelow)
        return {std::max(lightest + clearance, kDarkestDivide), trust};
    return between;
}

bool lookAlike(double darkest, double lightest, double widestGap) {
    struct Limits {
        double spread;
        double gap;
    };
    constexpr Limits kOfMiddleGreys{30, 20};
    constexpr Limits kOfExtremeGreys{60, 32};
    constexpr double kVeryDark = 100;
    constexpr double kVeryLight = 220;
    const Limits limits = lightest < kVeryDark || darkest > kVeryLight ? kOfExtremeGreys : kOfMiddleGreys;
    return lightest - darkest < limits.spread && widestGap < limits.gap;
}

// Between two neighbours of sorted greys: its width, and the first grey above it; 0 for both where all are one.
// Of gaps as wide, the darkest.
struct Gap {
    double width = 0;
    std::size_t above = 0;
};

Gap widestGapOf(const std::vector<double>& sorted, std::size_t from = 1) {
    Gap widest;
    for (std::size_t i = from; i < sorted.size(); ++i) {
        if (sorted[i] - sorted[i - 1] > widest.width)
            widest = {sorted[i] - sorted[i - 1], i};
    }
    return widest;
}

Divide divideOf(std::vector<double> grays) {
    std::ranges::sort(grays);
    const Gap widest = widestGapOf(grays);
    const double middle = widest.above == 0 ? 0 : (grays[widest.above] + grays[widest.above - 1]) / 2;
    const double spread = grays.back() - grays.front();
    const Divide between{middle, spread < 1 ? 1 : widest.width / spread};
    return lookAlike(grays.front(), grays.back(), widest.width) ? divideBeside(grays.front(), grays.back(), between)
                                                                : between;
}

// The level that Otsu's method parts a histogram of `pixels` at, in the steps and the order of OpenCV's: the dark
// side is at and below it. 0 where every pixel has one level.
int otsuLevelOf(const Histogram& histogram, int pixels) {
    const double scale = 1. / pixels;
    double mean = 0;
    for (int level = 0; level < kGrayLevels; ++level)
        mean += level * static_cast<double>(histogram[level]);
    mean *= scale;
    double darkMean = 0;
    double darkShare = 0;
    double mostSpread = 0;
    int parting = 0;
    for (int level = 0; level < kGrayLevels; ++level) {
        const double share = histogram[level] * scale;
        darkMean *= darkShare;
        darkShare += share;
        const double lightShare = 1. - darkShare;
        if (std::min(darkShare, lightShare) < FLT_EPSILON || std::max(darkShare, lightShare) > 1. - FLT_EPSILON)
            continue;
        darkMean = (darkMean + level * share) / darkShare;
        const double lightMean = (mean - darkShare * darkMean) / lightShare;
        const double spread = darkShare * lightShare * (darkMean - lightMean) * (darkMean - lightMean);
        if (spread > mostSpread) {
            mostSpread = spread;
            parting = level;
        }
    }
    return parting;
}

// The pixels of `gray` at or below `level`.
int pixelsAtOrBelow(const cv::Mat& gray, int level) {
    int count = 0;
    for (int y = 0; y < gray.rows; ++y) {
        for (const uchar pixel : std::span(gray.ptr(y), gray.cols))
            count += pixel <= level ? 1 : 0;
    }
    return count;
}

}  // namespace

double qvFullFillingProbability(double val) {
    QV_ASSERT(-1 <= val && val <= 256);
    const auto* to = std::ranges::upper_bound(kFillCurve.begin() + 1, kFillCurve.end() - 1, val, {}, &CurvePoint::gray);
    const auto* from = to - 1;
    const double progress = (val - from->gray) / (to->gray - from->gray);
    return std::clamp(from->probability + progress * (to->probability - from->probability), 0.0, 1.0);
}

double qvFillGrayMeasure(const cv::Mat& gray) {
    QV_ASSERT(! gray.empty() && gray.type() == CV_8UC1);
    constexpr double kModeWeight = 0.1;
    constexpr double kMeanWeight = 0.8;
    constexpr double kMedianWeight = 0.1;
    // An option's inside is too small to earn back more tallies than one.
    Histogram histogram{};
    std::int64_t sum = 0;
    for (int y = 0; y < gray.rows; ++y) {
        for (const uchar level : std::span(gray.ptr(y), gray.cols)) {
            ++histogram[level];
            sum += level;
        }
    }
    // The mean as cv::mean takes it: the whole sum times the reciprocal of the count.
    const int pixels = gray.size().area();
    const double mean = static_cast<double>(sum) * (1.0 / pixels);
    return kModeWeight * smoothedMode(histogram) + kMeanWeight * mean + kMedianWeight * median(histogram, pixels);
}

bool qvChoiceOptionGrays(std::vector<double>& grays, const cv::Mat& gray, const std::vector<cv::Rect>& itemPos) {
    grays.clear();
    for (const cv::Rect& option : itemPos) {
        const cv::Rect inside = insideOf(option, gray);
        if (inside.empty())
            return false;
        grays.push_back(qvFillGrayMeasure(gray(inside)));
    }
    return ! grays.empty();
}

void qvChoiceProbabilitiesByGray(std::vector<double>& probs, const std::vector<double>& grays) {
    QV_ASSERT(! grays.empty());
    constexpr double kCertainDistance = 60;  // grey levels from a fully trusted divide
    if (grays.size() == 1) {
        probs = {qvFullFillingProbability(grays.front())};
        return;
    }
    const Divide divide = divideOf(grays);
    probs.clear();
    for (const double value : grays)
        probs.push_back(std::clamp(((divide.gray - value) / kCertainDistance * divide.trust + 1) / 2, 0.0, 1.0));
}

bool qvChoiceItemProbabilities1(std::vector<double>& probs, const cv::Mat& gray, const std::vector<cv::Rect>& itemPos) {
    std::vector<double> grays;
    if (! qvChoiceOptionGrays(grays, gray, itemPos))
        return false;
    qvChoiceProbabilitiesByGray(probs, grays);
    return true;
}

bool qvMayHideFaintMark(std::vector<double> grays) {
    // Grey levels, and a share of the gap at the widest divide.
    constexpr double kMinSecondGap = 25;
    constexpr double kMinSecondGapShare = 0.3;
    std::ranges::sort(grays);
    const Gap widest = widestGapOf(grays);
    if (widest.above == 0)
        return false;
    const double second = widestGapOf(grays, widest.above + 1).width;
    return second >= kMinSecondGap && second >= kMinSecondGapShare * widest.width;
}

bool qvChoiceItemProbabilities2(std::vector<double>& probs, const cv::Mat& gray, const std::vector<cv::Rect>& itemPos) {
    constexpr double kPrintedInk = 0.2;  // the share of an empty option that its letter covers
    constexpr double kPencilInk = 0.7;   // and what a full mark adds
    if (itemPos.empty())
        return false;
    cv::Rect area;
    qvBlocksBoundingRect(area, itemPos, true);
    if (! qvIntersectRect(area, {{}, gray.size()}, area))
        return false;
    // Dark is what an inverted binary threshold at Otsu's level keeps.
    const int darkest = otsuLevelOf(lwcvHistogram(gray(area)), area.area());
    probs.clear();
    for (const cv::Rect& option : itemPos) {
        cv::Rect inside;
        if (! qvIntersectRect(insideOf(option, gray), area, inside))
            return false;
        const double ink = static_cast<double>(pixelsAtOrBelow(gray(inside), darkest)) / inside.area();
        probs.push_back(std::clamp((ink - kPrintedInk) / kPencilInk, 0.0, 1.0));
    }
    return true;
}

QvFillPick qvPickFilled(std::span<const double> values) {
    QV_ASSERT(values.size() >= 2);
    constexpr double kClearLead = 0.2;
    std::vector<double> falling(values.begin(), values.end());
    std::ranges::sort(falling, std::greater());
    const double lead = falling[0] - falling[1];
    const double spread = falling.front() - falling.back();
    return {.index = static_cast<std::size_t>(std::ranges::max_element(values) - values.begin()),
            .highest = falling.front(),
            .lowest = falling.back(),
            .confidence = lead > 0 ? std::min({1.0, lead / kClearLead, lead / spread}) : 0};
}

void qvFillValuesToDigits(std::wstring& text, double& confidence, bool& unsure, const double* valTab, int valTabNum) {
    QV_ASSERT(valTab && valTabNum > 0);
    constexpr double kUnreadableBelow = 0.1;
    constexpr double kUnsureBelow = 0.5;
    text.clear();
    confidence = 1;
    for (int position = 0; position < valTabNum; ++position, valTab += kQvDigitCount) {
        const QvFillPick pick = qvPickFilled({valTab, kQvDigitCount});
        text += pick.confidence < kUnreadableBelow ? L'?' : static_cast<wchar_t>(L'0' + pick.index);
        confidence = std::min(confidence, pick.confidence);
    }
    unsure = confidence < kUnsureBelow;
}
