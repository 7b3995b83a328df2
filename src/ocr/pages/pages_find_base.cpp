#include "ocr/pages/pages_find_base.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

#include "foundation/check.h"
#include "foundation/log.h"
#include "imaging/image_helpers.h"
#include "ocr/pages/page_chains.h"
#include "ocr/pages/page_geometry.h"
#include "ocr/pages/pages_layout.h"

namespace {

// The sides of a scan at 100 dpi that can hold pages, in pixels.
constexpr int kMinShortSide = 500;
constexpr int kMinLongSide = 850;
constexpr int kMaxShortSide = 2800;

// A result is good when its pages score well on average and cover about the whole scan.
struct GoodResult {
    double meanScore;
    double coverage;
};
constexpr GoodResult kGoodWithModel{0.5, 0.4};
constexpr GoodResult kGoodWithoutModel{0.6, 0.6};
constexpr double kMaxCoverage = 1.1;

constexpr double kFoldedBonus = 0.1;
constexpr double kMinFrontLead = 0.25;

void qvPushUnique(std::vector<int>& values, int value) {
    if (std::ranges::find(values, value) == values.end())
        values.push_back(value);
}

bool canHoldPages(cv::Size size) {
    const auto [shortSide, longSide] = std::minmax(size.width, size.height);
    return shortSide >= kMinShortSide && shortSide <= kMaxShortSide && longSide >= kMinLongSide;
}

std::vector<QV_PAGE_LAYOUT> layoutsToTry(QV_PAGE_LAYOUT configured) {
    switch (configured) {
        case QV_PAGE_LAYOUT_AUTO: return {QV_PAGE_LAYOUT_TOP_BOTTOM, QV_PAGE_LAYOUT_LEFT_RIGHT, QV_PAGE_LAYOUT_SINGLE};
        case QV_PAGE_LAYOUT_FOLDED: return {QV_PAGE_LAYOUT_TOP_BOTTOM, QV_PAGE_LAYOUT_LEFT_RIGHT};
        case QV_PAGE_LAYOUT_TOP_BOTTOM:
        case QV_PAGE_LAYOUT_LEFT_RIGHT:
        case QV_PAGE_LAYOUT_SINGLE: return {configured};
        default: return {};
    }
}

// A success beats every failure; otherwise the score decides, and the earlier result wins a tie.
void keepBetter(QvPagesFindResult& best, QvPagesFindResult fresh) {
    const auto rank = [](const QvPagesFindResult& r) { return std::pair(r.state == QV_TASK_STATE_SUCCESS, r.score); };
    if (rank(fresh) > rank(best))
        best = std::move(fresh);
}

void scaleToScan(QvPagesFindResult& result, int dpi) {
    const double factor = static_cast<double>(dpi) / kPageDpi;
    for (QvPageGroup* group : {&result.group1, &result.group2}) {
        for (QvPageLocation& page : *group)
            qvScalePageLocation(page, factor);
    }
    for (QvPageMark& mark : result.marks)
        qvScaleMark(mark, factor);
    result.dpi = dpi;
}

QvPageGroup allPages(const QvPagesFindResult& result) {
    QvPageGroup pages = result.group1;
    pages.insert(pages.end(), result.group2.begin(), result.group2.end());
    return pages;
}

bool liesWithin(cv::Point2f point, const cv::Rect2f& rect) {
    return rect.x < point.x && point.x < rect.br().x && rect.y < point.y && point.y < rect.br().y;
}

}  // namespace

QV_TASK_STATE QvPagesFindBase::findPages(QvPaperInfo& paper, const cv::Mat& img, QvPageMarks* marks) const {
    cv::Mat gray;
    if (img.empty() || ! lwcvToGray(img, gray))
        return QV_TASK_STATE_PAGE_NOT_FOUND;

    QvPagesFindResult best;
    for (const int dpi : resolutionsToTry(gray)) {
        keepBetter(best, findPagesAtDpi(gray, dpi));
        if (best.state == QV_TASK_STATE_SUCCESS && best.good)
            break;
    }
    if (best.state == QV_TASK_STATE_SUCCESS && ! decideFrontBack(best, gray))
        best.state = QV_TASK_STATE_FRONT_UNKNOWN;

    paper.pages = allPages(best);
    paper.dpi = best.dpi;
    paper.layout = best.layout;
    paper.unlocated = false;
    paper.locateMethod = QV_LOCATE_BY_MARKS;
    if (best.state == QV_TASK_STATE_SUCCESS && model_) {
        for (std::size_t i = 0; i < std::min(paper.pages.size(), model_->pages.size()); ++i)
            matchReferencePage(paper.pages[i], model_->pages[i]);
    }
    if (marks)
        *marks = std::move(best.marks);
    return best.state;
}

std::vector<int> QvPagesFindBase::resolutionsToTry(const cv::Mat& grayImg) const {
    if (params_.inputDpi > 0)
        return {params_.inputDpi};
    std::vector<int> dpis;
    for (const QvLayoutCandidate& guess : qvGetPageLayouts(grayImg, params_.inputLayout, params_.inputDpi, false))
        qvPushUnique(dpis, guess.dpi);
    for (const int dpi : kUsualDpis)
        qvPushUnique(dpis, dpi);
    return dpis;
}

QvPagesFindResult QvPagesFindBase::findPagesAtDpi(const cv::Mat& grayImg, int imgDpi) const {
    QV_ASSERT(imgDpi > 0);
    const cv::Size size = qvSizeAtPageDpi(grayImg.size(), imgDpi);
    if (size.empty() || (imgDpi != params_.inputDpi && ! canHoldPages(size)))
        return {};
    cv::Mat scaled;
    cv::resize(grayImg, scaled, size);
    QvPageMarks marks = findMarks(scaled);
    if (marks.empty())
        return {};

    QvPagesFindResult best;
    for (const QV_PAGE_LAYOUT layout : layoutsToTry(params_.inputLayout))
        keepBetter(best, findPagesForLayout(marks, scaled, layout));
    best.marks = std::move(marks);
    scaleToScan(best, imgDpi);
    return best;
}

QvPagesFindResult QvPagesFindBase::findPagesForLayout(const QvPageMarks& marks, const cv::Mat& grayImg,
                                                      QV_PAGE_LAYOUT layout) const {
    const cv::Size whole = grayImg.size();
    const cv::Size part(layout == QV_PAGE_LAYOUT_LEFT_RIGHT ? whole.width / 2 : whole.width,
                        layout == QV_PAGE_LAYOUT_TOP_BOTTOM ? whole.height / 2 : whole.height);
    QvPagesFindResult result;
    result.dpi = kPageDpi;
    result.layout = layout;
    result.group1 = findPagesInRect(marks, grayImg, {{}, part});
    if (layout != QV_PAGE_LAYOUT_SINGLE)
        result.group2 = findPagesInRect(marks, grayImg, {cv::Point(whole - part), part});
    evaluatePages(result, whole);
    return result;
}

void QvPagesFindBase::evaluatePages(QvPagesFindResult& result, cv::Size imgSize) const {
    const QvPageGroup pages = allPages(result);
    if (pages.empty())
        return;
    double coverage = 0;
    for (const QvPageLocation& page : pages) {
        result.score += page.score;
        coverage += page.position.size.area() / cv::Size2d(imgSize).area();
    }
    result.score += 1 - std::abs(1 - coverage) + (result.layout == QV_PAGE_LAYOUT_SINGLE ? 0 : kFoldedBonus);

    const bool countKnown = model_ && model_->locateMethod == QV_LOCATE_BY_MARKS && ! model_->pagePos.empty();
    const GoodResult& least = countKnown ? kGoodWithModel : kGoodWithoutModel;
    result.good = result.score / static_cast<double>(pages.size()) > least.meanScore && coverage > least.coverage &&
                  coverage < kMaxCoverage;
    result.state =
        countKnown && pages.size() != model_->pagePos.size() ? QV_TASK_STATE_PAGE_COUNT_DIFFERS : QV_TASK_STATE_SUCCESS;
}

QvPageGroup QvPagesFindBase::findPagesInRect(const QvPageMarks& marks, const cv::Mat& grayImg,
                                             const cv::Rect& rcPos) const {
    QV_ASSERT(0 < rcPos.width && rcPos.x + rcPos.width <= grayImg.cols);
    QV_ASSERT(0 < rcPos.height && rcPos.y + rcPos.height <= grayImg.rows);
    QvPageMarks inside;
    for (const QvPageMark& mark : marks) {
        if (liesWithin(mark.center, rcPos))
            qvOffsetMark(inside.emplace_back(mark), -rcPos.tl());
    }
    QvPageGroup pages = qvPairMarks(groupMarks(inside, rcPos.size()));
    for (QvPageLocation& page : pages)
        qvOffsetPageLocation(page, rcPos.tl());
    return pages;
}

// Makes the front the first group, also when the call is too close.
bool QvPagesFindBase::decideFrontBack(QvPagesFindResult& result, const cv::Mat& grayImg) const {
    if (result.group1.empty() || result.group2.empty())
        return true;
    const double first = evaluateFront(result.group1, grayImg, result.dpi);
    const double second = evaluateFront(result.group2, grayImg, result.dpi);
    if (first < second)
        std::swap(result.group1, result.group2);
    if (std::abs(first - second) > kMinFrontLead)
        return true;
    qvLogf(L"无法判断正反面，页面组1正面评价：%.03f，页面组2正面评价：%.03f", first, second);
    return false;
}
