#include "ocr/pages/pages_quick_matcher.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "foundation/check.h"
#include "foundation/log.h"
#include "ocr/pages/angles.h"
#include "ocr/pages/page_geometry.h"
#include "ocr/pages/quick_page_match.h"

namespace {

// The quick matcher gives up on a model when both are exceeded.
constexpr int kToleratedFailures = 20;
constexpr int kToleratedFailuresPerSuccess = 3;

// Shares of a last page's bounds.
constexpr double kMinOnScan = 0.8;
constexpr double kMaxOverlap = 0.25;

// How far the best try's evaluation must lead the second best: for each page, and summed over the pages.
constexpr double kMinMargin = 3;
constexpr double kMinTotalMargin = 50;

// The centres of the places that a layout has for its pages.
using Slots = std::vector<cv::Point2f>;

struct SlotMatch {
    cv::RotatedRect position;
    cv::Point2f slot;
    double margin;
};

Slots qvLayoutPageSlots(cv::Size2f scan, QV_PAGE_LAYOUT layout) {
    const auto [w, h] = scan;
    switch (layout) {
        case QV_PAGE_LAYOUT_TOP_BOTTOM: return {{w / 2, h / 4}, {w / 2, 3 * h / 4}};
        case QV_PAGE_LAYOUT_LEFT_RIGHT: return {{w / 4, h / 2}, {3 * w / 4, h / 2}};
        case QV_PAGE_LAYOUT_SINGLE: return {{w / 2, h / 2}};
        default: return {};
    }
}

cv::Point2f qvNearestSlotOffset(cv::Point2f center, const Slots& slots) {
    if (slots.empty())
        return {};
    return center - std::ranges::min(slots, {}, [&](cv::Point2f slot) { return cv::norm(center - slot); });
}

bool hasGivenUp(const QvMatchHistory& history) {
    return history.quickFailures > std::max(kToleratedFailures, kToleratedFailuresPerSuccess * history.quickSuccesses);
}

// A fit needs no quick features from that place on: a form printed too pale for the quick matcher's corners is fitted
// on corners of a lower contrast.
bool liesOnScan(const QvMatchHistory& history, const QvModelPages& model, cv::Size scan) {
    const std::vector<QvPageLocation>& pages = history.lastQuickPages;
    if (pages.size() != model.pageGrayImgs.size())
        return false;
    for (auto page = pages.begin(); page != pages.end(); ++page) {
        const cv::Rect bounds = page->position.boundingRect();
        const auto overlaps = [&](const QvPageLocation& earlier) {
            return qvShareInside(bounds, earlier.position.boundingRect()) > kMaxOverlap;
        };
        if (qvShareInside(bounds, {{}, scan}) < kMinOnScan || std::any_of(pages.begin(), page, overlaps))
            return false;
    }
    return true;
}

// `offset` is how far the page lay from its slot's centre the last time. Only a clear winner counts.
std::optional<SlotMatch> qvQuickMatchPageInSlots(const Slots& freeSlots, const cv::RotatedRect& last,
                                                 cv::Point2f offset, const QvPageFeature& feature, cv::Size modelSize,
                                                 const cv::Mat& gray, QvScanViews& views) {
    std::optional<SlotMatch> found;
    double best = 0;
    double second = 0;
    for (const cv::Point2f slot : freeSlots) {
        const cv::RotatedRect sameWayUp(slot + offset, last.size, last.angle);
        for (const cv::RotatedRect& predicted : {sameWayUp, qvTurnedOver({slot - offset, last.size, last.angle})}) {
            const QvQuickMatch match = qvQuickMatchPage(feature, modelSize, predicted, gray, views);
            const bool leads = match.state == QV_TASK_STATE_SUCCESS && match.evaluation > best;
            second = std::max(second, leads ? best : match.evaluation);
            if (leads) {
                best = match.evaluation;
                found = {match.position, slot, 0};
            }
        }
    }
    if (! found) {
        qvLog(L"快速匹配结果太差");
        return std::nullopt;
    }
    found->margin = best - second;
    if (found->margin >= kMinMargin)
        return found;
    qvLogf(L"快速匹配失败。正反面太相似，%.02f, %.02f", best, second);
    return std::nullopt;
}

void remember(QvMatchHistory& history, const QvPaperInfo& paper) {
    history.lastQuickPages = paper.pages;
    history.lastQuickLayout = paper.layout;
    history.lastQuickUnlocated = paper.unlocated;
    history.lastQuickDpi = paper.dpi;
    history.lastQuickLocateMethod = paper.locateMethod;
}

void recall(const QvMatchHistory& history, QvPaperInfo& paper) {
    paper.pages = history.lastQuickPages;
    paper.layout = history.lastQuickLayout;
    paper.unlocated = history.lastQuickUnlocated;
    paper.dpi = history.lastQuickDpi;
    paper.locateMethod = history.lastQuickLocateMethod;
}

QvMatchHistory record(QvMatchHistory& history, const QvPaperInfo& paper, QV_TASK_STATE quickState) {
    if (quickState == QV_TASK_STATE_SUCCESS) {
        ++history.quickSuccesses;
    } else {
        history.quickFailures += quickState == QV_TASK_STATE_CANCELLED ? 0 : 1;
        remember(history, paper);
    }
    return history;
}

// Where the model's own pages lie: where the first sheet of a batch is looked for.
QvMatchHistory modelsPlace(const QvPaperInfo& model) {
    QvMatchHistory start;
    remember(start, model);
    return start;
}

bool samePlace(const QvMatchHistory& a, const QvMatchHistory& b) {
    const auto samePosition = [](const QvPageLocation& p, const QvPageLocation& q) {
        return p.position.center == q.position.center && p.position.size == q.position.size &&
               p.position.angle == q.position.angle;
    };
    return std::ranges::equal(a.lastQuickPages, b.lastQuickPages, samePosition) &&
           a.lastQuickLayout == b.lastQuickLayout && a.lastQuickUnlocated == b.lastQuickUnlocated &&
           a.lastQuickDpi == b.lastQuickDpi && a.lastQuickLocateMethod == b.lastQuickLocateMethod;
}

// Sheets lie in the scanner alike at any resolution, so a place found on a scan of another lies where this scan's
// resolution draws it. Only a resolution that the scan's size tells, or the operator, counts: one that is only the
// last resort's guess may be wrong where the place found is right. Resolutions come in steps far larger than this
// share, so a place found at about the scan's own stays as it is; and marks found on a page would have to move with
// it, so does one that has them.
constexpr double kSameResolution = 0.1;

QvMatchHistory onScan(QvMatchHistory start, int scanDpi) {
    const auto hasMarks = [](const QvPageLocation& page) { return ! page.marks.empty(); };
    if (start.lastQuickDpi <= 0 || scanDpi <= 0 || std::ranges::any_of(start.lastQuickPages, hasMarks))
        return start;
    const auto scale = static_cast<float>(scanDpi) / static_cast<float>(start.lastQuickDpi);
    if (std::abs(scale - 1) <= kSameResolution)
        return start;
    for (QvPageLocation& page : start.lastQuickPages) {
        page.position.center *= scale;
        page.position.size = page.position.size * scale;
    }
    start.lastQuickDpi = scanDpi;
    return start;
}

bool startFrom(const QvMatchHistory& last, QvPaperInfo& paper, const cv::Mat& img, const QvPaperInfo& model,
               const QvScanViews& views) {
    const QvMatchHistory start = onScan(last, views.toldDpi());
    if (! liesOnScan(start, model.modelPages, img.size()))
        return false;
    recall(start, paper);
    return true;
}

// Puts every page of `paper` where the quick matcher finds it from `start`, each a clear winner, and sums their
// margins. Cancelled when `start` would not lie on this scan.
QV_TASK_STATE locateFrom(const QvMatchHistory& start, QvPaperInfo& paper, const cv::Mat& img, const QvPaperInfo& model,
                         QvScanViews& views, double& totalMargin) {
    if (model.modelPages.quickFeatures.size() != model.modelPages.pageGrayImgs.size() ||
        ! startFrom(start, paper, img, model, views))
        return QV_TASK_STATE_CANCELLED;
    const QvModelPages& modelPages = model.modelPages;
    const cv::Mat& gray = views.scanGray();
    QV_ASSERT(gray.size() == img.size());
    const Slots slots = qvLayoutPageSlots(gray.size(), paper.layout);
    Slots freeSlots = slots;
    totalMargin = 0;
    for (std::size_t i = 0; i < paper.pages.size(); ++i) {
        cv::RotatedRect& position = paper.pages[i].position;
        const auto match =
            qvQuickMatchPageInSlots(freeSlots, position, qvNearestSlotOffset(position.center, slots),
                                    modelPages.quickFeatures[i], modelPages.pageGrayImgs[i].size(), gray, views);
        if (! match)
            return QV_TASK_STATE_PAGE_NOT_FOUND;
        position = match->position;
        totalMargin += match->margin;
        std::erase(freeSlots, match->slot);
    }
    return QV_TASK_STATE_SUCCESS;
}

QV_TASK_STATE findFrom(const QvMatchHistory& start, QvPaperInfo& paper, const cv::Mat& img, const QvPaperInfo& model,
                       QvScanViews& views) {
    double totalMargin = 0;
    const QV_TASK_STATE state = locateFrom(start, paper, img, model, views, totalMargin);
    if (state != QV_TASK_STATE_SUCCESS || totalMargin >= kMinTotalMargin)
        return state;
    qvLogf(L"快速匹配失败。总评价过低，%.02f", totalMargin);
    return QV_TASK_STATE_PAGE_NOT_FOUND;
}

}  // namespace

QV_TASK_STATE qvFindPagesForQuickMatcher(QvPaperInfo& paper, const cv::Mat& img, const QvPaperInfo& model,
                                         QvScanViews& views) {
    const QvMatchHistory history = model.modelPages.history.get();
    return hasGivenUp(history) ? QV_TASK_STATE_CANCELLED : findFrom(history, paper, img, model, views);
}

QV_TASK_STATE qvFindPagesWhereTheModelLies(QvPaperInfo& paper, const cv::Mat& img, const QvPaperInfo& model,
                                           QvScanViews& views) {
    return findFrom(modelsPlace(model), paper, img, model, views);
}

bool qvLastPlaceIsWhereTheModelLies(const QvPaperInfo& model) {
    return samePlace(model.modelPages.history.get(), modelsPlace(model));
}

bool qvQuickMatcherStartsWhereTheModelLies(const QvPaperInfo& model) {
    return ! hasGivenUp(model.modelPages.history.get()) && qvLastPlaceIsWhereTheModelLies(model);
}

void qvQuickMatcherRecordResult(const QvPaperInfo& paper, const QvPaperInfo& model, QV_TASK_STATE quickState) {
    const QvMatchHistory now =
        model.modelPages.history.with([&](QvMatchHistory& history) { return record(history, paper, quickState); });
    qvLogf(L"快速匹配成功%d个, 失败%d个", now.quickSuccesses, now.quickFailures);
}

void qvQuickMatcherStartFrom(const QvPaperInfo& paper, const QvModelPages& modelPages) {
    modelPages.history.with([&](QvMatchHistory& history) { remember(history, paper); });
}

bool qvStartFromLastPlace(QvPaperInfo& paper, const cv::Mat& img, const QvPaperInfo& model, const QvScanViews& views,
                          bool* whereTheModelLies) {
    const QvMatchHistory last = model.modelPages.history.get();
    if (whereTheModelLies)
        *whereTheModelLies = samePlace(last, modelsPlace(model));
    return startFrom(last, paper, img, model, views);
}

bool qvStartWhereTheModelLies(QvPaperInfo& paper, const cv::Mat& img, const QvPaperInfo& model,
                              const QvScanViews& views) {
    return startFrom(modelsPlace(model), paper, img, model, views);
}

std::optional<std::vector<QvPageLocation>> qvPlacesWhereTheModelLies(const cv::Mat& img, const QvPaperInfo& model,
                                                                     const QvScanViews& views) {
    QvMatchHistory start = onScan(modelsPlace(model), views.toldDpi());
    if (! liesOnScan(start, model.modelPages, img.size()))
        return std::nullopt;
    return std::move(start.lastQuickPages);
}

bool qvStartWhereTheQuickMatcherPoints(QvPaperInfo& paper, const cv::Mat& img, const QvPaperInfo& model,
                                       QvScanViews& views, cv::Point2f move) {
    QvMatchHistory start = modelsPlace(model);
    for (QvPageLocation& page : start.lastQuickPages) {
        const cv::Size2f size = page.position.size;
        page.position.center += cv::Point2f(move.x * size.width, move.y * size.height);
    }
    double totalMargin = 0;
    return locateFrom(start, paper, img, model, views, totalMargin) == QV_TASK_STATE_SUCCESS;
}
