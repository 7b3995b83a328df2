#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdlib>

#include "ocr/grids/insertion_sort.h"
#include "ocr/grids/masks.h"
#include "ocr/questions/choice_band.h"

namespace {

// Sizes are pixels of the joined page image, 100 to the inch.
const cv::Size kMinBand(50, 20);
constexpr int kInkWindow = 15;
constexpr int kInkContrast = 20;  // grey levels

// The number and options of one question melt into a strip. A tall closing alone would join the rows, a wide
// one alone the questions of a row.
const cv::Size kTallClosing(11, 25);
const cv::Size kWideClosing(19, 3);
const cv::Size kStripOpening(31, 5);
const cv::Size kMinStrip(35, 7);
const cv::Size kMaxStrip(300, 15);

// From the strip's left end, right end and width. The strip usually begins with the question's number.
constexpr QvSearchRange kStart{-6, 40, 20, -0.05};
constexpr QvSearchRange kEnd{-20, 10, 0, -0.05};
constexpr QvSearchRange kLength{-50, 10, 0, 0};
constexpr QvSearchRange kOptionWidth{18, 26, 21, -0.5};
constexpr QvSearchRange kGap{3, 8, 6, -0.5};
constexpr int kMinStart = 20;
// From its top, bottom and height.
constexpr QvSearchRange kTopOrBottom = QvSearchRange::around(0, 1);
constexpr QvSearchRange kHeight{-1, 0, 0, 0};
// A single row has no gap, so this takes the same off every score; the quality limits allow for it.
constexpr QvSearchRange kRowGap{3, 8, 5, -0.5};

constexpr int kMaxOverhang = 5;  // of the room for the number, beyond the band's left edge
constexpr int kSameColumnWithin = 25;

std::vector<cv::Rect> questionStrips(const cv::Mat& band) {
    cv::Mat tall = qvInkMask(band, kInkWindow, kInkContrast);
    cv::Mat wide = tall.clone();
    qvCloseMask(tall, kTallClosing);
    qvCloseMask(wide, kWideClosing);
    cv::Mat mask = tall & wide;
    qvOpenMask(mask, kStripOpening, QvOutside::Blank);
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(mask, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    std::vector<cv::Rect> strips;
    for (const auto& contour : contours) {
        const cv::Rect strip = cv::boundingRect(contour);
        if (kMinStrip.width <= strip.width && strip.width <= kMaxStrip.width && kMinStrip.height <= strip.height &&
            strip.height <= kMaxStrip.height)
            strips.push_back(strip);
    }
    return strips;
}

std::optional<QvQuestionInfo> qvLocateChoiceRow(const cv::Mat& band, const cv::Rect& strip,
                                                const QvDiscernParams& params) {
    QvBlocksSearchParam ranges{.x = {.start = kStart.from(strip.x),
                                     .end = kEnd.from(strip.br().x),
                                     .size = kLength.from(strip.width),
                                     .itemSize = kOptionWidth,
                                     .number = qvOptionCountRange(params),
                                     .gap = kGap},
                               .y = {.start = kTopOrBottom.from(strip.y),
                                     .end = kTopOrBottom.from(strip.br().y),
                                     .size = kHeight.from(strip.height),
                                     .itemSize = kHeight.from(strip.height),
                                     .number = QvSearchRange::exactly(1),
                                     .gap = kRowGap}};
    ranges.x.start.minVal = std::max(ranges.x.start.minVal, kMinStart);
    return qvLocateChoiceCandidate(band, ranges);
}

// Down each column of questions, then on to the next.
bool qvChoiceQuestionLess(const QvQuestionInfo& a, const QvQuestionInfo& b) {
    const cv::Point offset = a.pos[0].tl() - b.pos[0].tl();
    return std::abs(offset.x) >= kSameColumnWithin ? offset.x < 0 : offset.y < 0;
}

}  // namespace

QvChoiceBand qvFindChoiceRows(const cv::Mat& band, const QvDiscernParams& params) {
    QvChoiceBand found;
    if (band.cols < kMinBand.width || band.rows < kMinBand.height || band.rows > kQvMaxChoiceBandHeight)
        return found;
    for (const cv::Rect& strip : questionStrips(band)) {
        auto question = qvLocateChoiceRow(band, strip, params);
        if (question && question->pos[0].x >= -kMaxOverhang)
            found.add(std::move(*question));
    }
    qvInsertionSort(found.questions, qvChoiceQuestionLess);
    return found;
}
