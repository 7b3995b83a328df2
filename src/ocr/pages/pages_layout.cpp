#include "ocr/pages/pages_layout.h"

#include <algorithm>

#include "foundation/check.h"
#include "foundation/format.h"
#include "foundation/log.h"
#include "ocr/pages/page_geometry.h"
#include "paper/texts.h"

namespace {

// Lengths are pixels at 100 dpi; both ends are excluded.
struct Between {
    int low;
    int high;

    bool holds(int length) const { return low < length && length < high; }
};

struct SizeWindow {
    Between shortSide;
    Between longSide;
    bool onePage;
    bool twoPages;
};

constexpr std::array<SizeWindow, 5> kSizeWindows{{
    {{750, 950}, {900, 1250}, true, false},     // A4
    {{900, 1250}, {1500, 1750}, true, true},    // A3, or both sides of A4 along their long edges
    {{750, 950}, {2000, 2500}, false, true},    // both sides of A4 along their short edges
    {{1500, 1800}, {2000, 2500}, false, true},  // both sides of A3 along their long edges
    {{900, 1300}, {3100, 3500}, false, true},   // both sides of A3 along their short edges
}};

// A scan of no known size still passes for one page when it is about as tall as one.
constexpr Between kPageHeight{900, 1300};
constexpr int kMinPageWidth = 750;

// Rows of the scan, by which the last resort judges.
constexpr int kMaxOnePageRows = 1400;
constexpr int kMaxTwoPageRows = 2 * kMaxOnePageRows;
constexpr int kMaxAmbiguousRows = 3000;
constexpr int kFineDpi = 200;
constexpr int kBetweenUsualDpi = 150;

std::vector<QvLayoutCandidate> automaticFallback(int rows, int dpi) {
    if (dpi > 0) {
        const bool tall = rows / (static_cast<double>(dpi) / kPageDpi) > kMaxOnePageRows;
        return {{tall ? QV_PAGE_LAYOUT_TOP_BOTTOM : QV_PAGE_LAYOUT_SINGLE, dpi}};
    }
    if (rows > kMaxAmbiguousRows)
        return {{QV_PAGE_LAYOUT_TOP_BOTTOM, kFineDpi}};
    if (rows >= kMaxOnePageRows)
        return {{QV_PAGE_LAYOUT_SINGLE, kFineDpi}, {QV_PAGE_LAYOUT_TOP_BOTTOM, kPageDpi}};
    return {{QV_PAGE_LAYOUT_SINGLE, kPageDpi}};
}

std::vector<QvLayoutCandidate> fallback(int rows, QV_PAGE_LAYOUT layout, int dpi) {
    if (layout == QV_PAGE_LAYOUT_AUTO)
        return automaticFallback(rows, dpi);
    if (dpi <= 0)
        dpi = rows > (layout == QV_PAGE_LAYOUT_SINGLE ? kMaxOnePageRows : kMaxTwoPageRows) ? kFineDpi : kPageDpi;
    return {{layout == QV_PAGE_LAYOUT_FOLDED ? QV_PAGE_LAYOUT_TOP_BOTTOM : layout, dpi}};
}

bool isDefinite(QV_PAGE_LAYOUT layout) {
    return layout == QV_PAGE_LAYOUT_TOP_BOTTOM || layout == QV_PAGE_LAYOUT_LEFT_RIGHT ||
           layout == QV_PAGE_LAYOUT_SINGLE;
}

// A model's page may come out this much larger than its place, where it was cut from its scan with a margin.
constexpr double kMostOutgrowing = 1.05;

cv::Size2d placeOfAPage(cv::Size2d scan, QV_PAGE_LAYOUT layout) {
    switch (layout) {
        case QV_PAGE_LAYOUT_TOP_BOTTOM: return {scan.width, scan.height / 2};
        case QV_PAGE_LAYOUT_LEFT_RIGHT: return {scan.width / 2, scan.height};
        default: return scan;
    }
}

std::size_t pagesIn(QV_PAGE_LAYOUT layout) {
    return layout == QV_PAGE_LAYOUT_SINGLE ? 1 : 2;
}

// The least share of its place that a page takes along either side, upright or turned a quarter, whichever it fits in
// better; 0 where a page outgrows its place either way.
double leastFill(cv::Size2d place, const std::vector<cv::Mat>& pages) {
    double least = 1;
    for (const cv::Mat& page : pages) {
        double best = 0;
        for (const cv::Size2d side : {cv::Size2d(page.cols, page.rows), cv::Size2d(page.rows, page.cols)}) {
            const cv::Size2d share(side.width / place.width, side.height / place.height);
            if (std::max(share.width, share.height) <= kMostOutgrowing)
                best = std::max(best, std::min(share.width, share.height));
        }
        least = std::min(least, best);
    }
    return least;
}

void logCandidates(cv::Size imgSize, const std::vector<QvLayoutCandidate>& candidates) {
    std::wstring line = qvFormatWstring(L"图片 宽度：%d，高度：%d， ", imgSize.width, imgSize.height);
    for (const auto& [layout, dpi] : candidates)
        line += qvFormatWstring(L"分辨率：%d，布局：%s; ", dpi, qvPageLayoutText(layout));
    qvLog(line);
}

}  // namespace

void qvGuessPageLayout(cv::Size size, int allowed, std::vector<QV_PAGE_LAYOUT>& layouts) {
    const auto offer = [&](bool fits, QV_PAGE_LAYOUT layout) {
        if (fits && (allowed & layout) != 0)
            layouts.push_back(layout);
    };
    const auto* const window = std::ranges::find_if(kSizeWindows, [&](const SizeWindow& candidate) {
        return candidate.shortSide.holds(std::min(size.width, size.height)) &&
               candidate.longSide.holds(std::max(size.width, size.height));
    });
    if (window == kSizeWindows.end()) {
        offer(kPageHeight.holds(size.height) && size.width > kMinPageWidth, QV_PAGE_LAYOUT_SINGLE);
        return;
    }
    offer(window->onePage, QV_PAGE_LAYOUT_SINGLE);
    // A size that only two pages have still tells the resolution when the operator insists on side by side.
    const bool stacked = size.height > size.width && (window->onePage || (allowed & QV_PAGE_LAYOUT_TOP_BOTTOM) != 0);
    offer(window->twoPages, stacked ? QV_PAGE_LAYOUT_TOP_BOTTOM : QV_PAGE_LAYOUT_LEFT_RIGHT);
}

void qvGuessPageLayoutsAtDpi(cv::Size imgSize, std::vector<QvLayoutCandidate>& candidates, int allowed, int dpi) {
    for (const int tried : dpi > 0 ? std::vector{dpi} : std::vector(kUsualDpis.begin(), kUsualDpis.end())) {
        std::vector<QV_PAGE_LAYOUT> layouts;
        qvGuessPageLayout(qvSizeAtPageDpi(imgSize, tried), allowed, layouts);
        for (const QV_PAGE_LAYOUT layout : layouts)
            candidates.push_back({layout, tried});
    }
}

std::vector<QvLayoutCandidate> qvGetPageLayouts(const cv::Mat& img, QV_PAGE_LAYOUT layout, int dpi, bool log) {
    QV_ASSERT(! img.empty());
    std::vector<QvLayoutCandidate> candidates;
    if (dpi > 0 && isDefinite(layout))
        candidates.push_back({layout, dpi});
    else
        qvGuessPageLayoutsAtDpi(img.size(), candidates, layout, dpi);
    if (candidates.empty()) {
        if (log)
            qvLog(L"图片布局和分辨率判断失败，正在重试");
        candidates = fallback(img.rows, layout, dpi);
    }
    if (log)
        logCandidates(img.size(), candidates);
    return candidates;
}

int qvScanDpiForModel(cv::Size imgSize, QV_PAGE_LAYOUT layout, int dpi, const std::vector<cv::Mat>& modelPages) {
    if (dpi > 0)
        return dpi;
    std::vector<QvLayoutCandidate> candidates;
    qvGuessPageLayoutsAtDpi(imgSize, candidates, layout, 0);
    qvGuessPageLayoutsAtDpi(imgSize, candidates, layout, kBetweenUsualDpi);
    int best = 0;
    double bestFill = 0;
    for (const auto& [candidate, at] : candidates) {
        if (pagesIn(candidate) != modelPages.size())
            continue;
        const double fill = leastFill(placeOfAPage(qvSizeAtPageDpi(imgSize, at), candidate), modelPages);
        if (fill > bestFill) {
            best = at;
            bestFill = fill;
        }
    }
    return best;
}

QV_PAGE_LAYOUT qvLayoutForModel(QV_PAGE_LAYOUT configured, std::size_t modelPages) {
    return configured == QV_PAGE_LAYOUT_AUTO && modelPages == 2 ? QV_PAGE_LAYOUT_FOLDED : configured;
}

int qvLikeliestDpiForModel(const cv::Mat& img, QV_PAGE_LAYOUT layout, int dpi, const std::vector<cv::Mat>& modelPages,
                           bool log) {
    const int fitting = qvScanDpiForModel(img.size(), layout, dpi, modelPages);
    if (fitting > 0 && ! log)
        return fitting;
    const int guessed = qvGetPageLayouts(img, layout, dpi, log).front().dpi;
    return fitting > 0 ? fitting : guessed;
}

int qvToldScanDpi(cv::Size imgSize, QV_PAGE_LAYOUT layout, int dpi) {
    if (dpi > 0)
        return dpi;
    std::vector<QvLayoutCandidate> candidates;
    qvGuessPageLayoutsAtDpi(imgSize, candidates, layout, dpi);
    // A scanner's setting between the usual ones, which they are tried before.
    if (candidates.empty())
        qvGuessPageLayoutsAtDpi(imgSize, candidates, layout, kBetweenUsualDpi);
    return candidates.empty() ? 0 : candidates.front().dpi;
}
