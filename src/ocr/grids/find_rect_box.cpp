#include "ocr/grids/find_rect_box.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>

#include "foundation/check.h"
#include "ocr/grids/axis.h"
#include "ocr/grids/masks.h"
#include "ocr/grids/rects.h"

namespace {

// Sizes are pixels of the joined page image, 100 to the inch.
constexpr std::array kLineTaps{0.2F, 0.2F, 0.1F, -0.1F, -0.8F, -0.1F, 0.1F, 0.2F, 0.2F};
constexpr int kLineSmoothing = 7;
constexpr int kMinLineContrast = 40;  // grey levels
constexpr int kMinLineThickness = 3;
constexpr int kMinLinePiece = 9;  // and shorter breaks are bridged
constexpr int kLineEndGrowth = 3;
constexpr int kMinBoxSide = 10;
constexpr double kMinEdgeInk = 0.36;

cv::Mat lineResponse(const cv::Mat& gray, QvAxis direction) {
    cv::Mat smooth;
    cv::blur(gray, smooth, qvAlong(direction, kLineSmoothing));
    return qvFilterAlong(smooth, qvAcross(direction), kLineTaps, CV_8U);
}

// The lines of one direction, and the same lengthened to meet those of the other.
struct Lines {
    QvAxis direction;
    cv::Mat mask;
    cv::Mat reach;
};

// A dot or a letter answers in both directions, a line in only one.
Lines linesOf(QvAxis direction, const cv::Mat& response, const cv::Mat& crossResponse) {
    cv::Mat mask = qvMaskAbove(response - crossResponse, kMinLineContrast);
    qvCloseMask(mask, qvAlong(direction, kMinLinePiece));
    qvOpenMask(mask, qvAlong(direction, 1, kMinLineThickness), QvOutside::Blank);
    qvOpenMask(mask, qvAlong(direction, kMinLinePiece), QvOutside::Blank);
    qvDilateMask(mask, qvAlong(direction, kLineEndGrowth));
    cv::Mat reach = mask.clone();
    qvDilateMask(reach, qvAlong(direction, kMinLinePiece));
    return {direction, mask, reach};
}

void dropStubs(Lines& lines, const cv::Mat& crossings) {
    lines.reach ^= crossings;
    qvOpenMask(lines.reach, qvAlong(lines.direction, kMinLinePiece), QvOutside::Ignored);
    lines.reach |= crossings;
    lines.mask &= lines.reach;
}

cv::Mat printedLines(const cv::Mat& gray) {
    const cv::Mat horizontalResponse = lineResponse(gray, QvAxis::X);
    const cv::Mat verticalResponse = lineResponse(gray, QvAxis::Y);
    Lines horizontal = linesOf(QvAxis::X, horizontalResponse, verticalResponse);
    Lines vertical = linesOf(QvAxis::Y, verticalResponse, horizontalResponse);
    const cv::Mat crossings = horizontal.reach & vertical.reach;
    dropStubs(horizontal, crossings);
    dropStubs(vertical, crossings);
    return horizontal.mask | vertical.mask;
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
    const cv::Mat lines = printedLines(gray);
    for (const auto& outline : qvOuterContours(lines)) {
        cv::Rect box = cv::boundingRect(outline);
        if (isLargeEnough(box) && qvShrinkRectToLines(lines, box, kMinEdgeInk) && isLargeEnough(box))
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
