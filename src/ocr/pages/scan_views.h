// The views of one scan that the quick matcher and the page fit share, each made the first time it is asked for.
#pragma once

#include <opencv2/core/mat.hpp>

#include <memory>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "ocr/pages/page_corners.h"
#include "ocr/pages/page_fit_view.h"
#include "paper/discern_params.h"

// Pixels of a view: how much a 1-bit scan is blurred before its corners are found. Its edges are steps that put
// corners where the model's grey print has none, and at 100 dpi no fit could settle on what is left.
constexpr double kQvBilevelSoftening = 0.6;

class QvScanViews {
public:
    // `modelPages`, the model's grey pages, tell a folded sheet from a single page when the layout is left to be found,
    // and the resolution where the scan's size alone leaves a choice.
    QvScanViews(const cv::Mat& img, const QvDiscernParams& params, const std::vector<cv::Mat>& modelPages);

    // The view that a page found at `page` is compared in: at the resolution that the scan's size suggests, or else
    // at the usual one nearest the page's, turned the way the page stands. None when the page's scale is too far
    // from either for its corners to compare. `contrast` is FAST's, as the model's corners were found with it.
    const QvFitView* forPage(const cv::RotatedRect& page, cv::Size model, int contrast = kQvQuickCornerContrast);

    // The resolution that the operator gives or the scan's size tells, with the model's pages where the size leaves a
    // choice, in dots per inch; 0 where neither does.
    int toldDpi() const { return toldDpi_; }

    // Of a 1-bit scan, the share of its pixels that are black; none for any other scan.
    std::optional<double> blackShare() const { return blackShare_; }

    // The scan in grey, as it is read: converted once, for every road that looks for its pages.
    const cv::Mat& scanGray() const { return scanGray_; }

private:
    const QvPageCorners& cornersAt(double scale, int contrast);

    cv::Mat scanGray_;
    cv::Mat gray_;                            // what corners are found on
    std::optional<QvBorderedPage> softened_;  // of a 1-bit scan, whose corners are found at a scale of 1 mostly
    int toldDpi_;
    std::optional<double> blackShare_;
    double guessed_;                                                       // pixels of a view for one of the scan
    std::vector<std::pair<std::pair<double, int>, QvPageCorners>> found_;  // by scale and contrast, for every quarter
    std::vector<std::pair<std::tuple<double, int, int>, std::unique_ptr<QvFitView>>> made_;  // and by quarters
};
