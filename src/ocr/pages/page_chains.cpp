#include "ocr/pages/page_chains.h"

#include <algorithm>
#include <span>

#include "ocr/pages/angles.h"
#include "ocr/pages/page_geometry.h"

namespace {

constexpr double kMaxTurnDegrees = 4;

// Pixels at 100 dpi.
constexpr double kSameCornerDistance = 3;
constexpr double kSameMarkDistance = 1;

using Pages = std::vector<const QvPageLocation*>;

struct Chain {
    Pages pages;
    double score = 0;
};

// True when the two cannot both be pages.
bool checkMarkPair(const QvPageLocation& a, const QvPageLocation& b) {
    if (cv::norm(a.position.center - b.position.center) < (a.position.size.width + b.position.size.width) / 2)
        return true;
    return std::ranges::find_first_of(a.marks, b.marks, [](const QvPageMark& one, const QvPageMark& other) {
               return cv::norm(one.center - other.center) < kSameMarkDistance;
           }) != a.marks.end();
}

bool liesAhead(const QvPageLocation& page, const QvPageLocation& from, double direction) {
    return qvTurnBetween(direction, qvDirectionOf(page.position.center - from.position.center)) < kRightAngle;
}

bool coincide(const QvPageLocation& a, const QvPageLocation& b) {
    return std::ranges::equal(qvCornersOf(a.position), qvCornersOf(b.position),
                              [](cv::Point2f p, cv::Point2f q) { return cv::norm(p - q) < kSameCornerDistance; });
}

Pages followersOf(const QvPageLocation& start, const std::vector<QvPageLocation>& candidates) {
    Pages followers;
    for (const QvPageLocation& page : candidates) {
        if (checkMarkPair(start, page) || qvTurnBetween(start.position.angle, page.position.angle) > kMaxTurnDegrees ||
            ! liesAhead(page, start, start.position.angle))
            continue;
        const auto twin = std::ranges::find_if(followers, [&](const auto* other) { return coincide(*other, page); });
        if (twin == followers.end())
            followers.push_back(&page);
        else if (page.score > (*twin)->score)
            *twin = &page;
    }
    return followers;
}

Pages orderedAlong(const Pages& pages, double direction) {
    Pages ordered;
    for (const QvPageLocation* page : pages) {
        const auto isAhead = [&](const QvPageLocation* other) { return liesAhead(*other, *page, direction); };
        ordered.insert(std::ranges::find_if(ordered, isAhead), page);
    }
    return ordered;
}

// Only chains that cannot be made longer compete.
void combinePages(Chain& best, const Chain& chain, std::span<const QvPageLocation* const> followers) {
    bool extended = false;
    for (std::size_t k = 0; k < followers.size(); ++k) {
        if (checkMarkPair(*followers[k], *chain.pages.back()))
            continue;
        Chain longer{chain.pages, chain.score + followers[k]->score};
        longer.pages.push_back(followers[k]);
        combinePages(best, longer, followers.subspan(k + 1));
        extended = true;
    }
    if (! extended && chain.score > best.score)
        best = chain;
}

}  // namespace

std::vector<QvPageLocation> qvPairMarks(const std::vector<QvPageLocation>& candidates) {
    Chain best;
    for (const QvPageLocation& start : candidates)
        combinePages(best, {{&start}, start.score}, orderedAlong(followersOf(start, candidates), start.position.angle));
    std::vector<QvPageLocation> pages;
    for (const QvPageLocation* page : best.pages)
        pages.push_back(*page);
    return pages;
}
