#include "ocr/pages/pages_join.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "foundation/check.h"
#include "foundation/log.h"
#include "imaging/image_helpers.h"
#include "ocr/pages/page_geometry.h"

namespace {

// Pixels at 100 dpi.
constexpr int kMaxWidthDifference = 160;
constexpr int kMaxCanvasSide = 20000;

constexpr double kMinScaleAgreement = 0.95;

// A straight edge through two points, read off across or down; one that runs the other way, as an edge of a page
// turned by half a right angle may, at its middle.
struct Edge {
    cv::Point2d a;
    cv::Point2d b;

    double yAt(double x) const { return a.x == b.x ? (a.y + b.y) / 2 : a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x); }
    double xAt(double y) const { return a.y == b.y ? (a.x + b.x) / 2 : a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y); }
};

cv::Size extentOf(const std::vector<cv::Rect>& places) {
    cv::Size extent;
    for (const cv::Rect& place : places)
        extent = {std::max(extent.width, place.br().x), std::max(extent.height, place.br().y)};
    return extent;
}

// The model's places come from the service, so nothing is taken for granted about them.
bool fitsOnCanvas(const cv::Rect& place) {
    return ! place.empty() && std::min(place.x, place.y) >= 0 && place.width <= kMaxCanvasSide - place.x &&
           place.height <= kMaxCanvasSide - place.y;
}

// Finds a place for each page and notes the first way in which the pages differ from the model's.
class PagePlacer {
public:
    explicit PagePlacer(const QvPaperInfo* model) : model_(model) {}

    QV_TASK_STATE place(std::vector<cv::Rect>& places, const QvPaperInfo& paper) {
        checkCount(paper.pages.size());
        places.clear();
        for (const QvPageLocation& page : paper.pages) {
            cv::Rect place({extentOf(places).width, 0}, qvSizeAtPageDpi(page.position.size, paper.dpi));
            if (! adoptModelPlace(place, page, places.size()) || ! fitsOnCanvas(place))
                return QV_TASK_STATE_PAGE_SIZE_DIFFERS;
            places.push_back(place);
        }
        if (! scales_.empty() && std::ranges::min(scales_) / std::ranges::max(scales_) < kMinScaleAgreement)
            fail(QV_TASK_STATE_PAGE_SCALES_DIFFER);
        return state_;
    }

private:
    void fail(QV_TASK_STATE state) {
        if (state_ == QV_TASK_STATE_SUCCESS)
            state_ = state;
    }

    void checkCount(std::size_t count) {
        if (! model_ || model_->pagePos.empty() || model_->pagePos.size() == count)
            return;
        qvLogf(L"错误：识别到%d页，标准试卷%d页", count, model_->pagePos.size());
        fail(QV_TASK_STATE_PAGE_COUNT_DIFFERS);
    }

    bool adoptModelPlace(cv::Rect& place, const QvPageLocation& page, std::size_t index) {
        if (! model_ || index >= model_->pagePos.size())
            return true;
        const cv::Rect& wanted = model_->pagePos[index];
        if (! fitsOnCanvas(wanted) || std::abs(place.width - wanted.width) > kMaxWidthDifference)
            return false;
        const bool bothLocated = page.kind == kQvLocatedPageKind && index < model_->pages.size() &&
                                 model_->pages[index].kind == kQvLocatedPageKind;
        if (bothLocated && QvPageScale(page.position.size, wanted.size()).isDistorted())
            fail(QV_TASK_STATE_PAGE_ASPECT_DIFFERS);
        const int ownHeight = cvRound(static_cast<double>(wanted.width) / place.width * place.height);
        place = {wanted.x, wanted.y, wanted.width, bothLocated ? wanted.height : ownHeight};
        scales_.push_back(QvPageScale(page.position.size, place.size()).mean());
        return true;
    }

    const QvPaperInfo* model_;
    QV_TASK_STATE state_ = QV_TASK_STATE_SUCCESS;
    std::vector<double> scales_;
};

// Paints white what no place covers. In each band of rows between the places' top and bottom edges the same
// places lie side by side, so each gap there is one rectangle.
void paintAround(cv::Mat& joined, const std::vector<cv::Rect>& places) {
    std::vector<int> edges{0, joined.rows};
    for (const cv::Rect& place : places)
        edges.insert(edges.end(), {place.y, place.br().y});
    std::ranges::sort(edges);
    std::vector<std::pair<int, int>> spans;
    for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
        const int top = edges[i];
        const int bottom = edges[i + 1];
        if (top == bottom)
            continue;
        spans.clear();
        for (const cv::Rect& place : places) {
            if (place.y <= top && bottom <= place.br().y)
                spans.emplace_back(place.x, place.br().x);
        }
        std::ranges::sort(spans);
        spans.emplace_back(joined.cols, joined.cols);
        int covered = 0;
        for (const auto& [left, right] : spans) {
            if (covered < left)
                joined(cv::Rect(covered, top, left - covered, bottom - top)).setTo(kPaperWhite);
            covered = std::max(covered, right);
        }
    }
}

}  // namespace

QV_TASK_STATE qvJoinPages(cv::Mat& joined, std::vector<cv::Rect>& pagePos, const cv::Mat& img, const QvPaperInfo& paper,
                          const QvPaperInfo* model) {
    const QV_TASK_STATE state = PagePlacer(model).place(pagePos, paper);
    if (state == QV_TASK_STATE_PAGE_SIZE_DIFFERS)
        return state;
    // Always new pixels: the caller's last image may still be on screen. A page writes every pixel of its place.
    joined = cv::Mat(extentOf(pagePos), img.type());
    paintAround(joined, pagePos);
    for (std::size_t i = 0; i < pagePos.size(); ++i) {
        cv::Mat page = joined(pagePos[i]);
        lwcvCropRotatedRect(img, paper.pages[i].position, page, page.size(), kPaperWhite);
    }
    return state;
}

std::vector<cv::Rect> qvJoinPageImages(cv::Mat& joined, const std::vector<cv::Mat>& pageImgs) {
    QV_ASSERT(! pageImgs.empty());
    std::vector<cv::Rect> places;
    for (const cv::Mat& page : pageImgs) {
        QV_ASSERT(! page.empty() && page.type() == CV_8UC3);
        places.emplace_back(cv::Point(extentOf(places).width, 0), page.size());
    }
    joined = cv::Mat(extentOf(places), CV_8UC3, kPaperWhite);
    for (std::size_t i = 0; i < places.size(); ++i)
        pageImgs[i].copyTo(joined(places[i]));
    return places;
}

QvJoinedOnScan::QvJoinedOnScan(const QvPaperInfo& paper, cv::Size scan) : scan_(scan) {
    for (std::size_t i = 0; i < paper.pagePos.size() && i < paper.pages.size(); ++i) {
        Page page{paper.pagePos[i], {}};
        cv::invertAffineTransform(lwcvUprightTransform(paper.pages[i].position, page.place.size()), page.toScan);
        pages_.push_back(std::move(page));
    }
}

const QvJoinedOnScan::Page* QvJoinedOnScan::pageHolding(const cv::Rect& rect) const {
    const auto on = std::ranges::find_if(pages_, [&](const Page& page) { return (rect & page.place) == rect; });
    return on == pages_.end() ? nullptr : &*on;
}

cv::Rect QvJoinedOnScan::partOnTheScan(const cv::Rect& rect) const {
    const Page* on = pageHolding(rect);
    if (! on)
        return rect;
    // The scan's corners on the joined image, which a page turned a little has a little askew: the two highest make its
    // upper edge, and so on. The part's ends are held against the edges across `rect`, then its sides along the ends.
    cv::Mat fromScan;
    cv::invertAffineTransform(on->toScan, fromScan);
    const auto width = static_cast<float>(scan_.width);
    const auto height = static_cast<float>(scan_.height);
    std::array<cv::Point2f, 4> corners{};
    for (std::size_t i = 0; const cv::Point2f corner : {cv::Point2f(0, 0), {width, 0}, {width, height}, {0, height}})
        corners[i++] = lwcvTransformPoint(fromScan, corner) + cv::Point2f(on->place.tl());
    std::ranges::sort(corners, {}, &cv::Point2f::y);
    const Edge top{corners[0], corners[1]};
    const Edge bottom{corners[2], corners[3]};
    std::ranges::sort(corners, {}, &cv::Point2f::x);
    const Edge left{corners[0], corners[1]};
    const Edge right{corners[2], corners[3]};
    const int y0 = std::max(rect.y, cvCeil(std::max(top.yAt(rect.x), top.yAt(rect.br().x))));
    const int y1 = std::min(rect.br().y, cvFloor(std::min(bottom.yAt(rect.x), bottom.yAt(rect.br().x))));
    const int x0 = std::max(rect.x, cvCeil(std::max(left.xAt(y0), left.xAt(y1))));
    const int x1 = std::min(rect.br().x, cvFloor(std::min(right.xAt(y0), right.xAt(y1))));
    return x1 > x0 && y1 > y0 ? cv::Rect(cv::Point(x0, y0), cv::Point(x1, y1)) : cv::Rect();
}

bool QvJoinedOnScan::holds(const cv::Rect& rect) const {
    const Page* on = pageHolding(rect);
    if (! on)
        return true;
    const cv::Rect onPage = rect - on->place.tl();
    for (const cv::Point corner :
         {onPage.tl(), onPage.br(), cv::Point(onPage.x, onPage.br().y), cv::Point(onPage.br().x, onPage.y)}) {
        const cv::Point2f at = lwcvTransformPoint(on->toScan, cv::Point2f(corner));
        if (at.x < 0 || at.y < 0 || at.x > static_cast<float>(scan_.width) || at.y > static_cast<float>(scan_.height))
            return false;
    }
    return true;
}
