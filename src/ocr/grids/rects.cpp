#include "ocr/grids/rects.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "foundation/check.h"

namespace {

constexpr int kMaxCoordinate = 1'000'000;  // pixels
constexpr double kSameBoxOverlap = 0.9;    // of either box's area
constexpr int kNestingSlack = 5;           // pixels

// Rectangles also come from the marking service, so their edges are worked out in 64 bits.
struct Edges {
    std::int64_t left, top, right, bottom;
};

Edges edgesOf(const cv::Rect& rect) {
    return {rect.x, rect.y, std::int64_t{rect.x} + rect.width, std::int64_t{rect.y} + rect.height};
}

cv::Rect rectOf(const Edges& edges) {
    const auto narrow = [](std::int64_t value) {
        return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
    };
    return {narrow(edges.left), narrow(edges.top), narrow(edges.right - edges.left), narrow(edges.bottom - edges.top)};
}

Edges united(const Edges& a, const Edges& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

Edges grown(const Edges& edges, int margin) {
    return {edges.left - margin, edges.top - margin, edges.right + margin, edges.bottom + margin};
}

std::int64_t distance(int a, int b) {
    return std::abs(std::int64_t{a} - b);
}

bool encloses(const cv::Rect& outer, const cv::Rect& inner) {
    const Edges limits = grown(edgesOf(outer), kNestingSlack);
    const Edges edges = edgesOf(inner);
    return limits.left < edges.left && edges.right < limits.right && limits.top < edges.top &&
           edges.bottom < limits.bottom;
}

}  // namespace

bool qvIntersectRect(const cv::Rect& a, const cv::Rect& b, cv::Rect& out) {
    const Edges p = edgesOf(a);
    const Edges q = edgesOf(b);
    out = rectOf(
        {std::max(p.left, q.left), std::max(p.top, q.top), std::min(p.right, q.right), std::min(p.bottom, q.bottom)});
    return ! out.empty();
}

cv::Rect qvClipRect(const cv::Rect& rect, cv::Size image) {
    cv::Rect clipped;
    return qvIntersectRect(rect, {{}, image}, clipped) ? clipped : cv::Rect();
}

bool qvRectInside(const cv::Rect& rect, cv::Size image) {
    return ! rect.empty() && qvClipRect(rect, image) == rect;
}

bool qvIsPlausibleRect(const cv::Rect& rect) {
    const Edges edges = edgesOf(rect);
    return ! rect.empty() && std::min(edges.left, edges.top) >= -kMaxCoordinate &&
           std::max(edges.right, edges.bottom) <= kMaxCoordinate;
}

cv::Rect qvGrowRect(const cv::Rect& rect, int margin) {
    return rectOf(grown(edgesOf(rect), margin));
}

void qvBlocksBoundingRect(cv::Rect& rect, const std::vector<cv::Rect>& pos, bool extend) {
    QV_ASSERT(! pos.empty());
    Edges bounds = edgesOf(pos.front());
    for (const cv::Rect& item : pos)
        bounds = united(bounds, edgesOf(item));
    if (extend && pos.size() > 1) {
        bounds.left -= distance(pos[1].x, pos[0].x);
        bounds.top -= distance(pos[1].y, pos[0].y);
    }
    rect = rectOf(grown(bounds, 1));
}

void qvBlockGridBoundingRect(cv::Rect& rect, const std::vector<std::vector<cv::Rect>>& pos) {
    QV_ASSERT(! pos.empty());
    std::vector<cv::Rect> all;
    for (const auto& list : pos)
        all.insert(all.end(), list.begin(), list.end());
    qvBlocksBoundingRect(rect, all, false);
}

void qvAddDistinctRect(std::vector<cv::Rect>& list, const cv::Rect& rect) {
    const auto same = std::ranges::find_if(list, [&](const cv::Rect& known) {
        cv::Rect shared;
        return qvIntersectRect(known, rect, shared) &&
               shared.area() > kSameBoxOverlap * std::min(rect.area(), known.area());
    });
    if (same == list.end())
        list.push_back(rect);
    else if (rect.area() > same->area())
        *same = rect;
}

bool qvFindOverlappingRect(const cv::Rect& rect, const std::vector<cv::Rect>& list, int* index) {
    const auto found = std::ranges::find_if(list, [&](cv::Rect entry) { return qvIntersectRect(rect, entry, entry); });
    if (found != list.end() && index)
        *index = static_cast<int>(found - list.begin());
    return found != list.end();
}

bool qvIsSimilarRect(const cv::Rect& a, const cv::Rect& b, const cv::Rect& errorRange) {
    return distance(a.x, b.x) <= errorRange.x && distance(a.width, b.width) <= errorRange.width &&
           distance(a.y, b.y) <= errorRange.y && distance(a.height, b.height) <= errorRange.height;
}

bool qvFindSimilarRect(const std::vector<cv::Rect>& list, const cv::Rect& rect, const cv::Rect& errorRange) {
    QV_ASSERT(errorRange.x >= 0 && errorRange.width >= 0);
    QV_ASSERT(errorRange.y >= 0 && errorRange.height >= 0);
    return std::ranges::any_of(list, [&](const cv::Rect& entry) { return qvIsSimilarRect(entry, rect, errorRange); });
}

void qvRemoveNestedRects(std::vector<cv::Rect>& rects) {
    // One at a time, so that of two equal rectangles one is left.
    for (auto outer = rects.begin(); outer != rects.end();) {
        const auto isInner = [&](const cv::Rect& other) { return &other != &*outer && encloses(*outer, other); };
        outer = std::ranges::any_of(rects, isInner) ? rects.erase(outer) : std::next(outer);
    }
}
