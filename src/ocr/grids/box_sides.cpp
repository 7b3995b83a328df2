#include "ocr/grids/box_sides.h"

#include <algorithm>

#include "foundation/check.h"
#include "ocr/grids/line_ink.h"
#include "ocr/grids/rects.h"

namespace {

// Pixels of the joined page image, 100 to the inch, and grey levels.
constexpr int kLineReach = 2;     // of a side's line from where the box's lines are found
constexpr int kBridgedBreak = 2;  // a break in a side's line as short as this is wear of the print
// A box whose sides run along less than this share of it has been stretched past them; one whose sides run along
// less than the least share shows no frame to tell by.
constexpr double kSidedShare = 0.9;
constexpr double kLeastSidedShare = 0.4;

// Whether the side whose line lies at `position` on `axis` is inked at `along` on the other axis.
bool sideInked(const cv::Mat& gray, QvAxis axis, int position, int along, int ink) {
    for (int at = position - kLineReach; at <= position + kLineReach; ++at) {
        if (qvPixelOn(gray, axis, at, along) <= ink)
            return true;
    }
    return false;
}

// The longest stretch of `length` along which the side at `position` on `axis` is inked, first and last pixel; an
// empty one, {0, -1}, where it is inked nowhere.
cv::Vec2i longestInkedRun(const cv::Mat& gray, QvAxis axis, int position, const QvBlocksAxis& length, int ink) {
    cv::Vec2i longest{0, -1};
    int runStart = -1;
    int lastInked = -1;
    for (int at = length.start; at <= length.end; ++at) {
        if (! sideInked(gray, axis, position, at, ink))
            continue;
        if (runStart < 0 || at - lastInked > kBridgedBreak + 1)
            runStart = at;
        lastInked = at;
        if (lastInked - runStart > longest[1] - longest[0])
            longest = {runStart, lastInked};
    }
    return longest;
}

}  // namespace

std::optional<cv::Vec2i> qvSidedStretch(const cv::Mat& gray, const QvBlocksParam& box, QvAxis axis) {
    QV_ASSERT(! gray.empty() && gray.type() == CV_8UC1);
    const QvBlocksAxis& length = qvAxisOf(box, axis);
    const QvBlocksAxis& sides = qvAxisOf(box, qvAcross(axis));
    const cv::Rect bounds(box.x.start, box.y.start, box.x.length(), box.y.length());
    const cv::Rect reach = qvGrowRect(bounds, kLineReach);
    if (length.length() <= 0 || (reach & cv::Rect({}, gray.size())) != reach)
        return std::nullopt;
    const int ink = qvLineInkLevel(gray, reach);
    // The sides lie across `axis`: for the box's length along Y, they are its left and right lines. Where the search
    // also took one of them off its line, the other still shows where the frame runs.
    const QvAxis sidesAxis = qvAcross(axis);
    const cv::Vec2i first = longestInkedRun(gray, sidesAxis, sides.start, length, ink);
    const cv::Vec2i last = longestInkedRun(gray, sidesAxis, sides.end, length, ink);
    const cv::Vec2i longest = first[1] - first[0] >= last[1] - last[0] ? first : last;
    const double share = static_cast<double>(longest[1] - longest[0] + 1) / length.length();
    if (share >= kSidedShare || share < kLeastSidedShare)
        return std::nullopt;
    return longest;
}
