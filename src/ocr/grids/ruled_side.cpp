#include "ocr/grids/ruled_side.h"

#include <algorithm>

#include "foundation/check.h"
#include "ocr/grids/line_ink.h"
#include "ocr/grids/rects.h"

namespace {

// Pixels of the joined page image, 100 to the inch, and grey levels.
constexpr int kSideReach = 1;   // a block's edge lies this close to the line it stands on
constexpr int kWidestRule = 6;  // the thickest line followed from there
constexpr int kOverhang = 3;    // past either end of the grid, where an option's own edge has ended
constexpr int kLineBlur = 1;    // a scanned line's edges are grey so far beyond what passes for its ink
// A line runs along all but a few pixels of the way; a column of options' edges leaves out the gaps between them
// and the paper past the outer ones.
constexpr double kRuledShare = 0.9;

struct Span {
    int from = 0;
    int to = 0;  // inclusive
};

// Whether the line of pixels at `position` across `axis` is inked over nearly all of `along`.
bool isRuled(const cv::Mat& gray, QvAxis axis, int position, const Span& along, int ink) {
    int inked = 0;
    for (int at = along.from; at <= along.to; ++at)
        inked += qvPixelOn(gray, axis, position, at) <= ink ? 1 : 0;
    return inked >= kRuledShare * (along.to - along.from + 1);
}

// The ruled line that the edge at `edge` stands on, as thick as it is.
std::optional<Span> ruleAt(const cv::Mat& gray, QvAxis axis, int edge, const Span& along, int ink) {
    const int length = axis == QvAxis::X ? gray.cols : gray.rows;
    const auto ruled = [&](int position) {
        return position >= 0 && position < length && isRuled(gray, axis, position, along, ink);
    };
    for (int offset = 0; offset <= kSideReach; ++offset) {
        for (const int position : {edge + offset, edge - offset}) {
            if (! ruled(position))
                continue;
            Span rule{position, position};
            while (rule.to - rule.from + 1 < kWidestRule && ruled(rule.from - 1))
                --rule.from;
            while (rule.to - rule.from + 1 < kWidestRule && ruled(rule.to + 1))
                ++rule.to;
            return rule;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<QvRuledSide> qvRuledSideOfGrid(const cv::Mat& gray, const QvBlocksParam& grid) {
    QV_ASSERT(! gray.empty() && gray.type() == CV_8UC1);
    const cv::Rect bounds(grid.x.start, grid.y.start, grid.x.length(), grid.y.length());
    const cv::Rect page({}, gray.size());
    for (const QvAxis axis : {QvAxis::X, QvAxis::Y}) {
        const QvBlocksAxis& lines = qvAxisOf(grid, axis);
        const QvBlocksAxis& across = qvAxisOf(grid, qvAcross(axis));
        const Span along{across.start - kOverhang, across.end + kOverhang};
        const cv::Rect reach = qvGrowRect(bounds, std::max(kOverhang, kSideReach + kWidestRule));
        if ((reach & page) != reach)
            continue;
        const int ink = qvLineInkLevel(gray, reach);
        const std::optional<Span> before = ruleAt(gray, axis, lines.start, along, ink);
        const std::optional<Span> after = ruleAt(gray, axis, lines.end, along, ink);
        if (before.has_value() != after.has_value()) {
            const Span& rule = before ? *before : *after;
            return QvRuledSide{{axis, after.has_value()}, rule.from, rule.to};
        }
    }
    return std::nullopt;
}

bool qvGridSideOnRule(const QvBlocksParam& grid, const QvRuledSide& rule) {
    const QvBlocksAxis& lines = qvAxisOf(grid, rule.end.axis);
    const int side = rule.end.last ? lines.end : lines.start;
    return side >= rule.first - kSideReach && side <= rule.last + kSideReach;
}

cv::Mat qvWithoutRule(const cv::Mat& gray, const QvRuledSide& rule, const cv::Rect& area) {
    QV_ASSERT(! gray.empty() && gray.type() == CV_8UC1);
    cv::Mat wiped = gray.clone();
    const bool columns = rule.end.axis == QvAxis::X;
    const int from = rule.first - kLineBlur;
    const int width = rule.last - rule.first + 1 + 2 * kLineBlur;
    const cv::Rect line =
        columns ? cv::Rect(from, area.y, width, area.height) : cv::Rect(area.x, from, area.width, width);
    const cv::Rect clipped = qvClipRect(line, gray.size());
    if (! clipped.empty())
        wiped(clipped).setTo(qvPaperLevel(gray, qvClipRect(area, gray.size())));
    return wiped;
}
