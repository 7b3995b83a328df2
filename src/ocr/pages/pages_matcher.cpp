#include "ocr/pages/pages_matcher.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <span>

#include "foundation/check.h"
#include "foundation/log.h"
#include "imaging/bilevel.h"
#include "ocr/gray_image.h"
#include "ocr/pages/page_geometry.h"
#include "ocr/pages/pages_layout.h"
#include "ocr/pages/scan_views.h"
#include "ocr/pages/surf_page_match.h"
#include "paper/texts.h"

std::atomic<int> qvMatcherSpeed = 2;

namespace {

// By `qvMatcherSpeed`: the pairs kept for each page, and what a page must reach to end the search.
struct Effort {
    std::size_t pairs;
    int matches;
    double evaluation;
};
constexpr std::array<Effort, 5> kEfforts{{{800, 20, 10}, {600, 15, 8}, {500, 10, 5}, {400, 8, 4}, {300, 6, 3}}};

constexpr int kExcellentMatches = 40;
constexpr double kExcellentEvaluation = 30;
constexpr int kGoodResultsPerSpeedUp = 5;

// At the predicted scale. Four times both sides of A3: no page of a larger scan is within reach.
constexpr double kMaxScanPixels = 16e6;

constexpr double kUsualFrameHeight = 1060;
constexpr double kMinSinglePageCoverage = 0.7;

struct Search {
    QvLevelMatch best;
    int level = 0;
    bool excellent = true;
    QvLevelMatch bestInPart;  // of the levels that found some front pages but not every page
    int levelInPart = 0;
};

// Every level is looked at before a search ends with no page found, so the pages found in part are ranked by what
// each level found alone, slower levels first where two found alike.
bool foundMoreInPart(const QvLevelMatch& match, int level, const Search& search) {
    const std::size_t found = match.pagesFound();
    if (found == 0 || found == match.pages.size())
        return false;
    const auto clearest = [](const QvLevelMatch& m) {
        return std::ranges::min(std::span(m.pages).first(m.pagesFound()), {}, &QvPageEstimate::evaluation).evaluation;
    };
    const std::size_t best = search.bestInPart.pagesFound();
    if (found != best)
        return found > best;
    return clearest(match) != clearest(search.bestInPart) ? clearest(match) > clearest(search.bestInPart)
                                                          : level < search.levelInPart;
}

double qvPredictMatchScale(const cv::Mat& gray, QV_PAGE_LAYOUT layout, int dpi, const QvModelPages& model) {
    return static_cast<double>(kPageDpi) / qvLikeliestDpiForModel(gray, layout, dpi, model.pageGrayImgs, true);
}

// Slower levels are likelier to succeed, so they come before the faster ones.
std::vector<int> levelsFrom(int first) {
    std::vector<int> levels;
    for (int level = first; level >= 0; --level)
        levels.push_back(level);
    for (int level = first + 1; level <= kFastestLevel; ++level)
        levels.push_back(level);
    return levels;
}

const Effort& chosenEffort() {
    return kEfforts[std::clamp<int>(qvMatcherSpeed, 0, kEfforts.size() - 1)];
}

Search searchLevels(const QvModelPages& model, QvScanFeatures& scan, int startLevel) {
    const Effort& effort = chosenEffort();
    const auto rank = [](const QvLevelMatch& m) {
        return std::pair(m.state == QV_TASK_STATE_SUCCESS, m.leastEvaluation());
    };
    Search search;
    search.level = startLevel;
    for (const int level : levelsFrom(search.level)) {
        const QvLevelMatch match = qvMatchPagesAtLevel(model, scan, level, effort.pairs);
        if (foundMoreInPart(match, level, search)) {
            search.bestInPart = match;
            search.levelInPart = level;
        }
        if (rank(match) > rank(search.best)) {
            search.best = match;
            search.level = level;
        }
        if (match.state != QV_TASK_STATE_SUCCESS)
            continue;
        search.excellent &= match.everyPageReaches(kExcellentMatches, kExcellentEvaluation);
        if (match.everyPageReaches(effort.matches, effort.evaluation))
            break;
    }
    return search;
}

// Every slow-down makes the next speed-up harder to earn, so the level settles.
void adaptSpeed(QvMatchHistory& history, const Search& search) {
    if (search.level < history.speedLevel) {
        ++history.slowDownCount;
        history.excellentCount = 0;
        qvLogf(L"匹配结果不佳，降速，现速度级别为%d", --history.speedLevel);
    } else if (history.speedLevel < kFastestLevel) {
        history.excellentCount += search.excellent ? 2 : 1;
        if (search.level > history.speedLevel ||
            history.excellentCount >= kGoodResultsPerSpeedUp * (history.slowDownCount + 1)) {
            qvLogf(L"匹配结果优秀累计%d个，加速，现速度级别为%d", history.excellentCount, ++history.speedLevel);
            history.excellentCount = 0;
        }
    }
}

QV_PAGE_LAYOUT layoutOf(const std::vector<cv::RotatedRect>& pages, cv::Size2f scan) {
    if (pages.size() == 1 && pages[0].size.area() / scan.area() > kMinSinglePageCoverage)
        return QV_PAGE_LAYOUT_SINGLE;
    const cv::Point2f apart = pages[0].center - (pages.size() == 2 ? pages[1].center : cv::Point2f(scan) / 2);
    return std::abs(apart.x) > std::abs(apart.y) ? QV_PAGE_LAYOUT_LEFT_RIGHT : QV_PAGE_LAYOUT_TOP_BOTTOM;
}

// The features of the grey scan at the scale of the model's pages; none where no page of it is within reach.
void makeForMatching(QvMatcherScan& scan, const cv::Mat& img, const QvDiscernParams& params,
                     const QvModelPages& modelPages) {
    cv::Mat gray = qvRequireGray(img, "qvFindPagesForMatcher");
    scan.made = true;
    scan.layout = qvLayoutForModel(params.inputLayout, modelPages.pageGrayImgs.size());
    scan.scale = qvPredictMatchScale(gray, scan.layout, params.inputDpi, modelPages);
    const cv::Size2d scaled = cv::Size2d(gray.size()) * scan.scale;
    if (cv::Size(scaled).empty() || scaled.area() > kMaxScanPixels)
        return;
    cv::resize(gray, gray, {}, scan.scale, scan.scale, cv::INTER_LINEAR);
    // A 1-bit scan's edges are steps, whose Hessian is strong at every scale: left sharp, a page of it gives the
    // fastest levels half as many keypoints again as its grey would, which the model's print has not, and a foreign
    // page's levels take that much longer to fail. Softened as the page fit sees it, it gives nearly the grey's.
    if (lwcvIsBilevel(gray))
        cv::GaussianBlur(gray, gray, {0, 0}, kQvBilevelSoftening);
    scan.features = std::make_unique<QvScanFeatures>(gray);
}

// Puts the pages of the search's best result into the paper, on the scan as it was given.
QV_TASK_STATE placed(QvPaperInfo& paper, cv::Size imgSize, const Search& search, double scale,
                     const QvModelPages& modelPages) {
    if (search.best.state == QV_TASK_STATE_SUCCESS) {
        std::vector<cv::RotatedRect> positions;
        for (const QvPageEstimate& page : search.best.pages)
            positions.push_back(qvScaledRect(page.position, 1 / scale));
        qvPageMatcherSetPagePos(paper, imgSize, positions, modelPages.pageGrayImgs);
    }
    return search.best.state;
}

std::vector<cv::RotatedRect> foundInPart(const QvLevelMatch& match, double scale) {
    std::vector<cv::RotatedRect> positions;
    for (std::size_t i = 0; i < match.pagesFound(); ++i)
        positions.push_back(qvScaledRect(match.pages[i].position, 1 / scale));
    return positions;
}

// Whether a search moves the model's speed level by what it found, and whether it looks at other levels than its
// first.
enum class Speed { Adapted, Kept };
enum class Levels { OnFromTheFirst, TheFirstAlone };

QV_TASK_STATE searchedFrom(QvPaperInfo& paper, const cv::Mat& img, const QvDiscernParams& params,
                           const QvModelPages& modelPages, int startLevel, Speed speed, QvMatcherScan& scan,
                           Levels levels = Levels::OnFromTheFirst) {
    scan.foundAt = -1;
    scan.foundInPart.clear();
    if (modelPages.surfFeatures.empty())
        return QV_TASK_STATE_PAGE_NOT_FOUND;
    if (! scan.made)
        makeForMatching(scan, img, params, modelPages);
    qvLogf(L"特征点匹配 预测缩放比:%f, 布局: %d %s", scan.scale, static_cast<int>(scan.layout),
           qvPageLayoutText(scan.layout));
    if (! scan.features)
        return QV_TASK_STATE_PAGE_NOT_FOUND;
    Search search;
    if (levels == Levels::TheFirstAlone) {
        search.best = qvMatchPagesAtLevel(modelPages, *scan.features, startLevel, chosenEffort().pairs);
        search.level = startLevel;
    } else {
        search = searchLevels(modelPages, *scan.features, startLevel);
    }
    if (speed == Speed::Adapted)
        modelPages.history.with([&](QvMatchHistory& history) { adaptSpeed(history, search); });
    if (search.best.state == QV_TASK_STATE_SUCCESS)
        scan.foundAt = search.level;
    else if (levels == Levels::OnFromTheFirst)
        scan.foundInPart = foundInPart(search.bestInPart, scan.scale);
    return placed(paper, img.size(), search, scan.scale, modelPages);
}

}  // namespace

QvMatcherScan::QvMatcherScan() = default;
QvMatcherScan::~QvMatcherScan() = default;

QV_TASK_STATE qvFindPagesForMatcher(QvPaperInfo& paper, const cv::Mat& img, const QvDiscernParams& params,
                                    const QvPaperInfo& model, QvMatcherScan& scan, int* startedAt) {
    const int start = model.modelPages.history.get().speedLevel;
    if (startedAt)
        *startedAt = start;
    return searchedFrom(paper, img, params, model.modelPages, start, Speed::Adapted, scan);
}

QV_TASK_STATE qvFindPagesForMatcherFrom(QvPaperInfo& paper, const cv::Mat& img, const QvDiscernParams& params,
                                        const QvPaperInfo& model, int startLevel, QvMatcherScan& scan) {
    return searchedFrom(paper, img, params, model.modelPages, startLevel, Speed::Kept, scan);
}

QV_TASK_STATE qvFindPagesForMatcherAt(QvPaperInfo& paper, const cv::Mat& img, const QvDiscernParams& params,
                                      const QvPaperInfo& model, int level, QvMatcherScan& scan) {
    return searchedFrom(paper, img, params, model.modelPages, level, Speed::Kept, scan, Levels::TheFirstAlone);
}

void qvPageMatcherSetPagePos(QvPaperInfo& paper, cv::Size imgSize, const std::vector<cv::RotatedRect>& pagePos,
                             const std::vector<cv::Mat>& referencePages) {
    QV_ASSERT(pagePos.size() == 1 || pagePos.size() == 2);
    paper.pages.clear();
    double scales = 0;
    for (std::size_t i = 0; const cv::RotatedRect& position : pagePos) {
        paper.pages.push_back({.marks = {}, .position = position, .kind = kQvLocatedPageKind});
        scales += i < referencePages.size() ? QvPageScale(position.size, referencePages[i++].size()).mean()
                                            : position.size.height / kUsualFrameHeight;
    }
    paper.unlocated = false;
    paper.locateMethod = QV_LOCATE_BY_MATCHING;
    paper.dpi = cvRound(scales / static_cast<double>(pagePos.size()) * kPageDpi);
    paper.layout = layoutOf(pagePos, imgSize);
}
