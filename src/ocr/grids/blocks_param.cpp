#include "ocr/grids/blocks_param.h"

#include <algorithm>
#include <cstdint>

#include "foundation/check.h"
#include "ocr/grids/rects.h"

namespace {

// A rectangle is usually drawn a little outside the options. These are pixels from its start, end and size.
constexpr QvSearchRange kDrawnStart{-5, 25, 2, -0.1};
constexpr QvSearchRange kDrawnEnd{-25, 5, -2, -0.1};
constexpr QvSearchRange kDrawnSize{-40, 10, -4, -0.1};
// Some schools print options as circles of 12 pixels; a wider least option stretches their grid onto the question's
// number, whose last digit then passes for the first option.
constexpr QvSearchRange kDrawnItemWidth{10, 40, 20, 0};
constexpr QvSearchRange kDrawnItemHeight{8, 30, 10, 0};
constexpr QvSearchRange kDrawnGap{2, 50, 6, 0};

// How far a grid may be from where, and from what, it is on the model paper.
constexpr int kMaxKnownShift = 12;
constexpr double kKnownShiftWeight = -1.0;
constexpr double kKnownStretchShare = 0.02;
constexpr int kMinKnownStretch = 2;

// Counts come from settings and the operator; no product of them may overflow.
int gridLength(int number, int itemSize, int gap) {
    constexpr std::int64_t kBeyondAnyPage = 1 << 28;
    const std::int64_t length = std::int64_t{number} * itemSize + (std::int64_t{number} - 1) * gap;
    return static_cast<int>(std::clamp(length, -kBeyondAnyPage, kBeyondAnyPage));
}

void raiseMin(QvSearchRange& range, int value) {
    range.minVal = std::max(range.minVal, value);
}

void lowerMax(QvSearchRange& range, int value) {
    range.maxVal = std::min(range.maxVal, value);
}

QV_BLOCK_ORDER orderOf(const std::vector<std::vector<cv::Rect>>& rects) {
    const auto sideBySide = [](const cv::Rect& a, const cv::Rect& b) {
        return std::abs(b.y - a.y) < std::abs(b.x - a.x);
    };
    const std::vector<cv::Rect>& first = rects.front();
    const bool rows =
        rects.size() > 1 ? ! sideBySide(first[0], rects[1][0]) : first.size() > 1 && sideBySide(first[0], first[1]);
    return rows ? QV_BLOCK_ORDER_ROWS : QV_BLOCK_ORDER_COLUMNS;
}

QvBlocksAxis axisOf(int start, int length, int itemSize, int number) {
    const int gap = (length - gridLength(number, itemSize, 0)) / std::max(number - 1, 1);
    return {.start = start, .end = start + length - 1, .size = itemSize, .number = number, .gap = gap};
}

QvBlocksSearchAxis drawnAxis(int start, int length, const QvSearchRange& itemSize, int number) {
    return {.start = kDrawnStart.from(start),
            .end = kDrawnEnd.from(start + length),
            .size = kDrawnSize.from(length),
            .itemSize = itemSize,
            .number = QvSearchRange::exactly(number),
            .gap = kDrawnGap};
}

QvBlocksSearchAxis knownAxis(const QvBlocksAxis& known) {
    const int shift = std::min(known.size, kMaxKnownShift);
    const int stretch = std::max(cvRound(kKnownStretchShare * known.length()), kMinKnownStretch);
    return {.start = QvSearchRange::around(known.start, shift, kKnownShiftWeight),
            .end = QvSearchRange::around(known.end, shift, kKnownShiftWeight),
            .size = QvSearchRange::around(known.length(), stretch),
            .itemSize = QvSearchRange::around(known.size, 1),
            .number = QvSearchRange::exactly(known.number),
            .gap = QvSearchRange::around(known.gap, 1)};
}

}  // namespace

void qvBlocksParamToRects(std::vector<std::vector<cv::Rect>>& rects, const QvBlocksParam& blocks,
                          QV_BLOCK_ORDER order) {
    QV_ASSERT(blocks.x.number > 0);
    QV_ASSERT(blocks.y.number > 0);
    const bool rows = order == QV_BLOCK_ORDER_ROWS;
    rects.assign(rows ? blocks.y.number : blocks.x.number, {});
    for (int row = 0; row < blocks.y.number; ++row) {
        for (int column = 0; column < blocks.x.number; ++column)
            rects[rows ? row : column].emplace_back(blocks.x.itemStart(column), blocks.y.itemStart(row), blocks.x.size,
                                                    blocks.y.size);
    }
}

bool qvBlocksParamToRectList(std::vector<cv::Rect>& pos, const QvBlocksParam& blocks) {
    pos.clear();
    if (blocks.x.number != 1 && blocks.y.number != 1)
        return false;
    std::vector<std::vector<cv::Rect>> rects;
    qvBlocksParamToRects(rects, blocks, blocks.x.number == 1 ? QV_BLOCK_ORDER_COLUMNS : QV_BLOCK_ORDER_ROWS);
    pos = std::move(rects.front());
    return true;
}

void qvRectsToBlocksParam(const std::vector<std::vector<cv::Rect>>& rects, QvBlocksParam& blocks,
                          QV_BLOCK_ORDER& order) {
    QV_ASSERT(! rects.empty());
    for (std::size_t i = 0; i < rects.size(); ++i)  // NOLINT(modernize-loop-convert): the check's text names rects[i]
        QV_ASSERT(! rects[i].empty());
    order = orderOf(rects);
    cv::Rect bounds;
    qvBlockGridBoundingRect(bounds, rects);
    const auto lists = static_cast<int>(rects.size());
    const auto items = static_cast<int>(rects[0].size());
    const bool rows = order == QV_BLOCK_ORDER_ROWS;
    blocks.x = axisOf(bounds.x, bounds.width, rects[0][0].width, rows ? items : lists);
    blocks.y = axisOf(bounds.y, bounds.height, rects[0][0].height, rows ? lists : items);
}

bool qvNormalizeBlocksSearchAxis(QvBlocksSearchAxis& axis, const QvBlocksSearchAxis& from) {
    axis = from;
    auto& [start, end, size, itemSize, number, gap] = axis;
    raiseMin(start, 0);
    raiseMin(number, 1);
    raiseMin(itemSize, 1);
    raiseMin(size, end.minVal - start.maxVal + 1);
    raiseMin(size, gridLength(number.minVal, itemSize.minVal, gap.minVal));
    lowerMax(size, end.maxVal - start.minVal + 1);
    lowerMax(size, gridLength(number.maxVal, itemSize.maxVal, gap.maxVal));
    if (number.maxVal == 1) {
        itemSize.minVal = size.minVal = std::max(itemSize.minVal, size.minVal);
        itemSize.maxVal = size.maxVal = std::min(itemSize.maxVal, size.maxVal);
    }
    raiseMin(start, end.minVal - size.maxVal + 1);
    raiseMin(end, start.minVal + size.minVal - 1);
    lowerMax(number, size.maxVal / itemSize.minVal);
    lowerMax(itemSize, size.maxVal / number.minVal);
    lowerMax(start, end.maxVal - size.minVal + 1);
    lowerMax(end, start.maxVal + size.maxVal - 1);
    const auto ranges = {start, end, size, itemSize, number, gap};
    return std::ranges::all_of(ranges, [](const QvSearchRange& range) { return range.minVal <= range.maxVal; });
}

void qvMakeBlocksSearchParam(QvBlocksSearchParam& param, const cv::Rect& rect, int xNumber, int yNumber) {
    param.x = drawnAxis(rect.x, rect.width, kDrawnItemWidth, xNumber);
    param.y = drawnAxis(rect.y, rect.height, kDrawnItemHeight, yNumber);
}

void qvBlocksSearchParamFromBlocks(QvBlocksSearchParam& param, const QvBlocksParam& blocks) {
    param.x = knownAxis(blocks.x);
    param.y = knownAxis(blocks.y);
}
