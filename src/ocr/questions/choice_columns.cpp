#include <algorithm>

#include "ocr/grids/axis.h"
#include "ocr/questions/choice_band.h"

namespace {

// Sizes are pixels of the joined page image, 100 to the inch.
const cv::Size kMinBand(30, 40);

// The profile leaves out the question numbers above the options and the margin below them.
constexpr int kProfileTop = 20;
constexpr int kProfileBottomMargin = 10;
constexpr int kMaxProfileHeight = 60;

// A column of options shows in the profile as a dark stretch with darker rims, between light flanks.
constexpr int kFlank = 3;
constexpr int kRim = 2;
constexpr int kMinColumnWidth = 7;
constexpr double kRimWeight = 0.75;
constexpr double kMinColumnScore = 8;  // grey levels

constexpr QvSearchRange between(int low, int high) {
    return {low, high, (low + high) / 2, -1};
}

// Where to look for the next column. Once two are known, their distance predicts the third.
struct Window {
    QvSearchRange start;
    QvSearchRange width;
};
constexpr Window kFirstWindow{between(0, 25), between(16, 28)};
constexpr QvSearchRange kSecondColumnGap = between(3, 16);
constexpr int kMinColumnGap = 2;
constexpr int kPitchTolerance = 4;
constexpr int kWidthTolerance = 2;

// The end and the length are from the band's height.
constexpr QvSearchRange kTop{12, 60, 25, -0.1};
constexpr QvSearchRange kBottom{-60, -1, -10, -0.1};
constexpr QvSearchRange kLength{-119, -12, -34, 0};
constexpr QvSearchRange kOptionHeight{8, 13, 11, -0.5};
constexpr QvSearchRange kGap{3, 8, 5, -0.5};

struct Column {
    int start;
    int width;
};

double columnContrast(const QvRunningSum& profile, Column column) {
    const int end = column.start + column.width;
    const double flanks = (profile.mean(column.start - kFlank, kFlank) + profile.mean(end, kFlank)) / 2;
    const double rims = (profile.mean(column.start, kRim) + profile.mean(end - kRim, kRim)) / 2;
    const double inner = profile.mean(column.start + kRim, column.width - 2 * kRim);
    return flanks - ((1 - kRimWeight) * inner + kRimWeight * rims);
}

std::optional<Column> bestColumn(const QvRunningSum& profile, const Window& window) {
    Column best{};
    double bestScore = 0;
    for (int start = std::max(window.start.minVal, kFlank); start <= window.start.maxVal; ++start) {
        const int widest = std::min(window.width.maxVal, profile.size() - kFlank - start);
        for (int width = std::max(window.width.minVal, kMinColumnWidth); width <= widest; ++width) {
            const double score = columnContrast(profile, {start, width}) + window.start.preference(start) +
                                 window.width.preference(width);
            if (score > bestScore) {
                bestScore = score;
                best = {start, width};
            }
        }
    }
    return bestScore >= kMinColumnScore ? std::optional(best) : std::nullopt;
}

Window windowAfter(Column column, std::optional<Column> previous) {
    const QvSearchRange width = between(column.width - kWidthTolerance, column.width + kWidthTolerance);
    if (! previous)
        return {kSecondColumnGap.from(column.start + column.width), width};
    const int expected = column.start + std::max(column.start - previous->start, column.width + kMinColumnGap);
    return {between(expected - kPitchTolerance, expected + kPitchTolerance), width};
}

std::optional<QvQuestionInfo> qvLocateChoiceColumn(const cv::Mat& band, Column column, const QvDiscernParams& params) {
    return qvLocateChoiceCandidate(band, {.x = {.start = QvSearchRange::around(column.start, 1),
                                                .end = QvSearchRange::around(column.start + column.width - 1, 1),
                                                .size = QvSearchRange::exactly(column.width),
                                                .itemSize = QvSearchRange::exactly(column.width),
                                                .number = QvSearchRange::exactly(1)},
                                          .y = {.start = kTop,
                                                .end = kBottom.from(band.rows),
                                                .size = kLength.from(band.rows),
                                                .itemSize = kOptionHeight,
                                                .number = qvOptionCountRange(params),
                                                .gap = kGap}});
}

}  // namespace

QvChoiceBand qvFindChoiceColumns(const cv::Mat& band, const QvDiscernParams& params) {
    QvChoiceBand found;
    if (band.cols < kMinBand.width || band.rows < kMinBand.height || band.rows > kQvMaxChoiceBandHeight)
        return found;
    const int profileEnd = std::min(kProfileTop + kMaxProfileHeight, band.rows - kProfileBottomMargin);
    const QvRunningSum profile(qvProfile(band.rowRange(kProfileTop, profileEnd), QvAxis::X));
    Window window = kFirstWindow;
    std::optional<Column> previous;
    while (const auto column = bestColumn(profile, window)) {
        auto question = qvLocateChoiceColumn(band, *column, params);
        if (! question)
            break;
        found.add(std::move(*question));
        window = windowAfter(*column, previous);
        previous = column;
    }
    return found;
}
