#include "ocr/grids/full_filling_probability.h"

#include <emmintrin.h>
#include <opencv2/core.hpp>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cstdint>
#include <optional>
#include <span>

#include "foundation/check.h"
#include "imaging/image_helpers.h"
#include "ocr/grids/rects.h"
#include "platform/vector_clones.h"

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

// The smoothing of an option's histogram takes weights of kCentreWeight - |offset| out to kRadius levels. They are a
// flat kFlat plus a triangle kBoxWidth - |offset| high, which is a box of kBoxWidth levels run over itself, and a box
// is the difference of two running sums. Every sum thus takes a few steps, not a window's width of them.
constexpr int kRadius = 12;
constexpr int kCentreWeight = 24;
constexpr int kBoxWidth = kRadius + 1;
constexpr int kFlat = kCentreWeight - kBoxWidth;
static_assert(kRadius % 2 == 0, "two boxes of kBoxWidth span the window exactly");

// Counts of the grey levels with empty levels on either side, as far as the running sums reach beyond 0 and 255.
class PaddedHistogram {
public:
    static constexpr int kBelow = kRadius + 2;
    static constexpr int kAbove = kRadius;
    static constexpr int kSize = kBelow + kGrayLevels + kAbove;
    using Sums = std::array<std::uint32_t, kSize>;

    // Running sums by index: `once` of the counts up to each, `twice` of those. Unsigned, so that their differences
    // are right however large a page is, wherever the difference itself fits.
    struct RunningSums {
        Sums once;
        Sums twice;

        int atOrBelow(int level) const { return static_cast<int>(once[level + kBelow]); }
    };

    void count(uchar level) { ++counts_[level + kBelow]; }
    RunningSums runningSums() const;

private:
    std::array<int, kSize> counts_{};
};

// Four levels at a time: their sums among themselves, by two shifted additions, plus the last sum before them.
PaddedHistogram::RunningSums PaddedHistogram::runningSums() const {
    static_assert(kSize % 4 == 2);
    RunningSums sums;
    __m128i once = _mm_setzero_si128();
    __m128i twice = _mm_setzero_si128();
    const auto runOn = [](__m128i values, __m128i last) {
        values = _mm_add_epi32(values, _mm_slli_si128(values, 4));
        values = _mm_add_epi32(values, _mm_slli_si128(values, 8));
        return _mm_add_epi32(values, _mm_shuffle_epi32(last, 0xff));
    };
    int i = 0;
    for (; i + 4 <= kSize; i += 4) {
        once = runOn(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&counts_[i])), once);
        twice = runOn(once, twice);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(&sums.once[i]), once);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(&sums.twice[i]), twice);
    }
    std::uint32_t onceSum = sums.once[i - 1];
    std::uint32_t twiceSum = sums.twice[i - 1];
    for (; i < kSize; ++i) {
        sums.once[i] = onceSum += counts_[i];
        sums.twice[i] = twiceSum += onceSum;
    }
    return sums;
}

// The first highest level of the smoothed histogram. A level more than kRadius from every pixel's smooths to 0, and
// one near a pixel to more, so the levels beyond 0 and 255 could never come first.
LW_VECTOR_CLONES int smoothedMode(const PaddedHistogram::RunningSums& sums) {
    // A level's key is its smoothed count, then how far it lies below the lightest level, so that the greatest key is
    // the first highest level's.
    std::int64_t best = 0;
    for (int level = 0, i = PaddedHistogram::kBelow; level < kGrayLevels; ++level, ++i) {
        const std::uint32_t flat = sums.once[i + kRadius] - sums.once[i - kRadius - 1];
        const std::uint32_t triangle = sums.twice[i + kRadius] - 2 * sums.twice[i - 1] + sums.twice[i - kRadius - 2];
        const auto smoothed = static_cast<int>(kFlat * flat + triangle);
        best = std::max(best, std::int64_t{smoothed} * kGrayLevels + (kGrayLevels - 1 - level));
    }
    return kGrayLevels - 1 - static_cast<int>(best % kGrayLevels);
}

// The first level that, with those below it, holds half of the pixels, rounded down.
LW_VECTOR_CLONES int median(const PaddedHistogram::Sums& runningSums, int pixels) {
    const auto half = static_cast<std::uint32_t>(pixels / 2);
    int below = 0;
    for (int i = PaddedHistogram::kBelow; i < PaddedHistogram::kBelow + kGrayLevels; ++i)
        below += runningSums[i] < half ? 1 : 0;
    return below;
}

// One pass over an option's inside serves both its grey and its count of dark pixels.
class InsideTally {
public:
    explicit InsideTally(const cv::Mat& inside);

    // The mode of the smoothed histogram, the mean and the median, weighed.
    double grayMeasure() const;
    int pixelsAtOrBelow(int level) const { return sums_.atOrBelow(level); }

private:
    int pixels_;
    std::int64_t sum_ = 0;
    PaddedHistogram::RunningSums sums_;
};

InsideTally::InsideTally(const cv::Mat& inside) : pixels_(inside.size().area()) {
    QV_ASSERT(! inside.empty() && inside.type() == CV_8UC1);
    // An option's inside is too small to earn back more tallies than one.
    PaddedHistogram histogram;
    for (int y = 0; y < inside.rows; ++y) {
        for (const uchar level : std::span(inside.ptr(y), inside.cols)) {
            histogram.count(level);
            sum_ += level;
        }
    }
    sums_ = histogram.runningSums();
}

double InsideTally::grayMeasure() const {
    constexpr double kModeWeight = 0.1;
    constexpr double kMeanWeight = 0.8;
    constexpr double kMedianWeight = 0.1;
    // The mean as cv::mean takes it: the whole sum times the reciprocal of the count.
    const double mean = static_cast<double>(sum_) * (1.0 / pixels_);
    return kModeWeight * smoothedMode(sums_) + kMeanWeight * mean + kMedianWeight * median(sums_.once, pixels_);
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

// Where the question's options lie, and the level at and below which a pixel there is dark: what an inverted binary
// threshold at Otsu's level keeps. None where that area is off the page.
struct InkArea {
    cv::Rect area;
    int darkest;
};

std::optional<InkArea> inkAreaOf(const cv::Mat& gray, const std::vector<cv::Rect>& itemPos) {
    if (itemPos.empty())
        return std::nullopt;
    cv::Rect area;
    qvBlocksBoundingRect(area, itemPos, true);
    if (! qvIntersectRect(area, {{}, gray.size()}, area))
        return std::nullopt;
    return InkArea{area, otsuLevelOf(lwcvHistogram(gray(area)), area.area())};
}

double inkProbability(int darkPixels, int pixels) {
    constexpr double kPrintedInk = 0.2;  // the share of an empty option that its letter covers
    constexpr double kPencilInk = 0.7;   // and what a full mark adds
    const double ink = static_cast<double>(darkPixels) / pixels;
    return std::clamp((ink - kPrintedInk) / kPencilInk, 0.0, 1.0);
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
    return InsideTally(gray).grayMeasure();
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

bool qvMayHideFaintMark(std::vector<double> grays, QvScanKind scanKind) {
    // Grey levels, and shares of the gap at the widest divide. On a grey scan a light hatch beside a firm mark stands
    // apart from the empty options by 0.8 of that gap and more, the smear that an erasure leaves by less.
    constexpr double kMinSecondGap = 25;
    constexpr double kMinSecondGapShareOneBit = 0.3;
    constexpr double kMinSecondGapShareGrey = 0.6;
    std::ranges::sort(grays);
    const Gap widest = widestGapOf(grays);
    if (widest.above == 0)
        return false;
    const double second = widestGapOf(grays, widest.above + 1).width;
    const double share = scanKind == QvScanKind::Bilevel ? kMinSecondGapShareOneBit : kMinSecondGapShareGrey;
    return second >= kMinSecondGap && second >= share * widest.width;
}

bool qvMayHideLostMark(std::vector<double> grays) {
    // Grey levels: the letters printed in empty options differ by 3 to 5 from their nearest, and a light pencil mark
    // that the scanner's cut kept a few dots of stands 9 and more apart. Of two options, neither stands apart from
    // the rest.
    constexpr double kMinLostMarkGap = 8;
    if (grays.size() < 3)
        return false;
    std::ranges::partial_sort(grays, grays.begin() + 2);
    return grays[1] - grays[0] >= kMinLostMarkGap;
}

bool qvChoiceItemProbabilities2(std::vector<double>& probs, const cv::Mat& gray, const std::vector<cv::Rect>& itemPos) {
    const std::optional<InkArea> ink = inkAreaOf(gray, itemPos);
    if (! ink)
        return false;
    probs.clear();
    for (const cv::Rect& option : itemPos) {
        cv::Rect inside;
        if (! qvIntersectRect(insideOf(option, gray), ink->area, inside))
            return false;
        probs.push_back(inkProbability(pixelsAtOrBelow(gray(inside), ink->darkest), inside.area()));
    }
    return true;
}

bool qvChoiceOptionEstimates(std::vector<double>& grays, std::vector<double>& byInk, const cv::Mat& gray,
                             const std::vector<cv::Rect>& itemPos) {
    const std::optional<InkArea> ink = inkAreaOf(gray, itemPos);
    if (! ink)
        return false;
    grays.clear();
    byInk.clear();
    for (const cv::Rect& option : itemPos) {
        // Within the option, so within the area of all, which the second estimate would cut it to.
        const cv::Rect inside = insideOf(option, gray);
        if (inside.empty())
            return false;
        const InsideTally tally(gray(inside));
        grays.push_back(tally.grayMeasure());
        byInk.push_back(inkProbability(tally.pixelsAtOrBelow(ink->darkest), inside.area()));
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
