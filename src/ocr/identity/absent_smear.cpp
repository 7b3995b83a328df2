#include "ocr/identity/absent_smear.h"

#include <opencv2/core.hpp>

#include <algorithm>

#include "foundation/check.h"
#include "ocr/grids/box_leeway.h"
#include "ocr/grids/full_filling_block_find.h"
#include "ocr/grids/rects.h"

namespace {

// Around the model's box, and inside a drawn rectangle.
constexpr QvBoxLeeway kKnown{{-6, 6, 0, -0.05}, {-6, 6, 0, -0.05}, {-1, 1, 0, -1.0}};
constexpr QvBoxLeeway kDrawn{{-4, 8, 1, -0.25}, {-8, 4, -1, -0.25}, {-12, 6, -2, -0.5}};
constexpr int kMinDrawnPercent = 60;  // of the rectangle's side that the box takes
constexpr int kMinBoxSide = 6;

// Mean greys of the box's inside.
constexpr double kFilledUpTo = 120;
constexpr double kUnsureAbove = 80;
constexpr double kUnsureBelow = 180;
constexpr double kWhite = 255;

QvBlocksSearchAxis drawnBlock(int start, int length) {
    QvBlocksSearchAxis axis = kDrawn.around(start, length);
    axis.size.minVal = std::max({axis.size.minVal, length * kMinDrawnPercent / 100, kMinBoxSide});
    return axis;
}

bool qvAbsentSmearRead(QvFillResult& result, const cv::Mat& gray, const QvBlocksSearchParam& ranges) {
    QV_ASSERT(! gray.empty() && gray.type() == CV_8UC1);
    QvBlocksParam block;
    if (! qvFullFillingBlockFind2(block, gray, ranges))
        return false;
    const cv::Rect box = qvClipRect({block.x.start, block.y.start, block.x.size, block.y.size}, gray.size());
    if (box.width < kMinBoxSide || box.height < kMinBoxSide)
        return false;
    const double mean = cv::mean(gray(qvGrowRect(box, -1)))[0];
    result.kind = QV_FILL_SMEAR_BOX;
    result.pos = box;
    result.filled = mean <= kFilledUpTo;
    result.unsure = kUnsureAbove < mean && mean < kUnsureBelow;
    result.probability =
        result.filled ? (kFilledUpTo - mean) / kFilledUpTo : (mean - kFilledUpTo) / (kWhite - kFilledUpTo);
    return true;
}

}  // namespace

bool qvAbsentSmearDiscern(QvFillResult& result, const cv::Mat& gray, const QvFillResult& model) {
    const cv::Rect box = model.pos;
    return qvIsPlausibleRect(box) &&
           qvAbsentSmearRead(result, gray, {kKnown.around(box.x, box.width), kKnown.around(box.y, box.height)});
}

bool qvAbsentSmearDiscernInRect(QvFillResult& result, const cv::Mat& gray, const cv::Rect& rect) {
    return qvIsPlausibleRect(rect) &&
           qvAbsentSmearRead(result, gray, {drawnBlock(rect.x, rect.width), drawnBlock(rect.y, rect.height)});
}
