#include "ocr/pages/scan_views.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>

#include "imaging/bilevel.h"
#include "ocr/gray_image.h"
#include "ocr/pages/angles.h"
#include "ocr/pages/page_geometry.h"
#include "ocr/pages/pages_layout.h"

namespace {

// A view never depends on where a page was found, only on the scan: at the resolution that its size suggests, or
// else at the usual resolution nearest the page's, never at the page's own. A page further than this from the
// scale of its view is left alone, since its corners would not compare.
constexpr double kMaxScaleOff = 0.08;
constexpr std::array kUsualDpis{75, 100, 150, 200, 240, 300, 400, 600};

double viewScale(double guessed, double pageScale) {
    if (std::abs(pageScale * guessed - 1) <= kMaxScaleOff)
        return guessed;
    const double dpi = pageScale * kPageDpi;
    const int usual = std::ranges::min(kUsualDpis, {}, [&](int d) { return std::abs(std::log(d / dpi)); });
    return static_cast<double>(kPageDpi) / usual;
}

int quartersOf(float angle) {
    return static_cast<int>(std::nearbyint(qvNormalizedAngle(angle) / kRightAngle)) % 4;
}

}  // namespace

QvScanViews::QvScanViews(const cv::Mat& img, const QvDiscernParams& params, const std::vector<cv::Mat>& modelPages)
    : scanGray_(qvGrayToRead(img, __func__)), gray_(scanGray_) {
    const QV_PAGE_LAYOUT layout = qvLayoutForModel(params.inputLayout, modelPages.size());
    guessed_ =
        static_cast<double>(kPageDpi) / qvLikeliestDpiForModel(gray_, layout, params.inputDpi, modelPages, false);
    const int fitting = qvScanDpiForModel(gray_.size(), layout, params.inputDpi, modelPages);
    toldDpi_ = fitting > 0 ? fitting : qvToldScanDpi(gray_.size(), layout, params.inputDpi);
    if (lwcvIsBilevel(gray_)) {
        // Every pixel is 0 or 255, so those that are not white are the black ones.
        const int black = static_cast<int>(gray_.total()) - cv::countNonZero(gray_);
        blackShare_ = static_cast<double>(black) / static_cast<double>(gray_.total());
        softened_.emplace(gray_.size());
        cv::GaussianBlur(gray_, softened_->page, {0, 0}, kQvBilevelSoftening / guessed_);
        gray_ = softened_->page;
    }
}

const QvFitView* QvScanViews::forPage(const cv::RotatedRect& page, cv::Size model, int contrast) {
    const double pageScale = QvPageScale(page.size, model).mean();
    const double scale = viewScale(guessed_, pageScale);
    if (std::abs(pageScale * scale - 1) > kMaxScaleOff)
        return nullptr;
    const std::tuple wanted(scale, quartersOf(page.angle), contrast);
    const auto made = std::ranges::find(made_, wanted, &decltype(made_)::value_type::first);
    if (made != made_.end())
        return made->second.get();
    const QvPageCorners& corners = cornersAt(scale, contrast);
    return made_.emplace_back(wanted, std::make_unique<QvFitView>(corners, scale, std::get<1>(wanted))).second.get();
}

const QvPageCorners& QvScanViews::cornersAt(double scale, int contrast) {
    const std::pair wanted(scale, contrast);
    const auto found = std::ranges::find(found_, wanted, &decltype(found_)::value_type::first);
    if (found != found_.end())
        return found->second;
    return found_
        .emplace_back(wanted, softened_ && scale == 1 ? qvFindBorderedPageCorners(*softened_, contrast)
                                                      : qvFindPageCorners(gray_, scale, contrast))
        .second;
}
