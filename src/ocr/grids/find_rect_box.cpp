#include "ocr/grids/find_rect_box.h"

#include <algorithm>
#include <utility>

#include "foundation/check.h"
#include "imaging/window_sums.h"
#include "ocr/grids/axis.h"
#include "ocr/grids/bit_mask.h"
#include "ocr/grids/line_contrast.h"
#include "ocr/grids/masks.h"
#include "ocr/grids/rects.h"

namespace {

// Sizes are pixels of the joined page image, 100 to the inch.
constexpr int kLineSmoothing = 7;
constexpr int kMinLineContrast = 40;  // grey levels
constexpr int kMinLineThickness = 3;
constexpr int kMinLinePiece = 9;  // and shorter breaks are bridged
constexpr int kLineEndGrowth = 3;
constexpr int kMinBoxSide = 10;
constexpr double kMinEdgeInk = 0.36;

// The lines of one direction, and the same lengthened to meet those of the other.
struct Lines {
    QvAxis direction;
    QvBitMask mask;
    QvBitMask reach;
};

Lines linesOf(QvAxis direction, QvBitMask mask) {
    mask.close(direction, kMinLinePiece);
    mask.open(qvAcross(direction), kMinLineThickness, QvOutside::Blank);
    mask.open(direction, kMinLinePiece, QvOutside::Blank);
    mask.dilate(direction, kLineEndGrowth);
    QvBitMask reach = mask;
    reach.dilate(direction, kMinLinePiece);
    return {direction, std::move(mask), std::move(reach)};
}

void dropStubs(Lines& lines, const QvBitMask& crossings) {
    lines.reach ^= crossings;
    lines.reach.open(lines.direction, kMinLinePiece, QvOutside::Ignored);
    lines.reach |= crossings;
    lines.mask &= lines.reach;
}

QvBitMask printedLines(const cv::Mat& gray) {
    // A dot or a letter answers the line filter in both directions, a line in only one.
    QvBitMask horizontalMarks(gray.size());
    QvBitMask verticalMarks(gray.size());
    qvLineContrastRows(lwcvBlur(gray, qvAlong(QvAxis::X, kLineSmoothing)),
                       lwcvBlur(gray, qvAlong(QvAxis::Y, kLineSmoothing)), kMinLineContrast,
                       [&](int y, const uchar* horizontal, const uchar* vertical) {
                           horizontalMarks.setRow(y, horizontal);
                           verticalMarks.setRow(y, vertical);
                       });
    Lines horizontal = linesOf(QvAxis::X, std::move(horizontalMarks));
    Lines vertical = linesOf(QvAxis::Y, std::move(verticalMarks));
    QvBitMask crossings = horizontal.reach;
    crossings &= vertical.reach;
    dropStubs(horizontal, crossings);
    dropStubs(vertical, crossings);
    horizontal.mask |= vertical.mask;
    return std::move(horizontal.mask);
}

bool isLargeEnough(const cv::Rect& box) {
    return box.width >= kMinBoxSide && box.height >= kMinBoxSide;
}

double inkShare(const cv::Mat& binary, const cv::Rect& edge) {
    int ink = 0;
    for (int y = edge.y; y < edge.y + edge.height; ++y) {
        const uchar* first = binary.ptr(y, edge.x);
        ink += edge.width - static_cast<int>(std::count(first, first + edge.width, 0));
    }
    return static_cast<double>(ink) / edge.area();
}

// Only the barest edges move: the others may look bare just because the rectangle is still too long.
bool shrinkOnce(const cv::Mat& binary, cv::Rect& rect, double threshold) {
    const double left = inkShare(binary, {rect.x, rect.y, 1, rect.height});
    const double right = inkShare(binary, {rect.br().x - 1, rect.y, 1, rect.height});
    const double top = inkShare(binary, {rect.x, rect.y, rect.width, 1});
    const double bottom = inkShare(binary, {rect.x, rect.br().y - 1, rect.width, 1});
    const auto step = [&](double ink, double across) { return ink < threshold && ink <= across ? 1 : 0; };
    const cv::Point fromStart(step(left, std::min(top, bottom)), step(top, std::min(left, right)));
    const cv::Point fromEnd(step(right, std::min(top, bottom)), step(bottom, std::min(left, right)));
    rect += fromStart;
    rect.width -= fromStart.x + fromEnd.x;
    rect.height -= fromStart.y + fromEnd.y;
    return fromStart + fromEnd != cv::Point();
}

}  // namespace

void qvFindRectBoxes(const cv::Mat& gray, std::vector<cv::Rect>& boxes) {
    QV_ASSERT(! gray.empty());
    QV_ASSERT(gray.type() == CV_8UC1);
    const QvBitMask lines = printedLines(gray);
    const cv::Mat pixels = lines.pixels();
    for (cv::Rect box : lines.shapeBounds()) {
        if (isLargeEnough(box) && qvShrinkRectToLines(pixels, box, kMinEdgeInk) && isLargeEnough(box))
            boxes.push_back(box);
    }
}

bool qvShrinkRectToLines(const cv::Mat& binary, cv::Rect& rect, double threshold) {
    QV_ASSERT(! binary.empty());
    QV_ASSERT(binary.channels() == 1);
    if (! qvRectInside(rect, binary.size()))
        return false;
    while (rect.width > 1 && rect.height > 1) {
        if (! shrinkOnce(binary, rect, threshold))
            return true;
    }
    return false;
}
