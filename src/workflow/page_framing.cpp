#include "workflow/page_framing.h"

#include <opencv2/imgproc.hpp>

#include "foundation/check.h"
#include "foundation/log.h"
#include "imaging/image_helpers.h"
#include "ocr/pages/pages_matcher.h"
#include "ocr/pages/pages_quick_matcher.h"
#include "ocr/test_paper_discern.h"

namespace {

// Scans come in steps of 50 dpi, and each step makes a page about 530 pixels higher.
constexpr int kDpiStep = 50;
constexpr double kPageHeightPerStep = 530;
constexpr int kMinFrameDpi = 80;
constexpr double kModelDpi = 100;
constexpr double kWholeScanShare = 0.65;

// A model's pages are cut from its scan as the readers will see its sheets, so that a 1-bit scan whose grey was spread
// into dots leaves none in them; in the scan's own channels, which the join of framed pages keeps.
cv::Mat asTheSheetsWillLook(const cv::Mat& scan) {
    const QvReadableScan readable = qvReadableScan(scan);
    const bool softened = readable.softening > 0;
    if (! softened || scan.channels() == 1)
        return softened ? readable.image : scan;
    cv::Mat page;
    cv::cvtColor(readable.image, page, cv::COLOR_GRAY2BGR);
    return page;
}

}  // namespace

int qvFrameDpi(const cv::RotatedRect& frame) {
    return cvRound(frame.size.height / kPageHeightPerStep) * kDpiStep;
}

QvFrameResult qvCutFramedPage(const cv::Mat& scan, const cv::RotatedRect& frame, cv::Mat& page) {
    const int dpi = qvFrameDpi(frame);
    if (dpi < kMinFrameDpi)
        return QvFrameResult::TooSmall;
    const cv::Size size(cvRound(frame.size.width * kModelDpi / dpi), cvRound(frame.size.height * kModelDpi / dpi));
    if (size.empty())
        return QvFrameResult::TooSmall;
    lwcvCropRotatedRect(asTheSheetsWillLook(scan), frame, page, size, kPaperWhite);
    return qvPageMatcherCheckModelPage(page) ? QvFrameResult::Ok : QvFrameResult::TooFewFeatures;
}

bool qvFramesCoverScan(const std::vector<cv::RotatedRect>& frames, cv::Size scanSize) {
    double area = 0;
    for (const cv::RotatedRect& frame : frames)
        area += frame.size.area();
    return area > kWholeScanShare * scanSize.area();
}

QvFramedModel qvMakeFramedModel(const std::vector<cv::Mat>& pages, const std::vector<cv::RotatedRect>& frames,
                                cv::Size scanSize, const QvDiscernParams& params, QV_MARKING_MODE mode,
                                const QvPaperInfo* reference) {
    QV_ASSERT(! pages.empty());
    QV_ASSERT(pages.size() == frames.size());
    QvFramedModel model;
    QvModelPages features;
    model.hasFeatures = qvBuildModelPages(features, pages);
    if (! model.hasFeatures)
        return model;
    model.state = qvDiscernPageImages(pages, model.image, model.paper, params, mode, reference);
    qvPageMatcherSetPagePos(model.paper, scanSize, frames, pages);
    model.paper.modelPages = std::move(features);
    // The sheets of a batch lie much like the framed one.
    qvQuickMatcherStartFrom(model.paper, model.paper.modelPages);
    return model;
}

bool qvBuildModelPages(QvModelPages& modelPages, const std::vector<cv::Mat>& pages) {
    if (qvPageMatcherMakeModelPages(modelPages, pages))
        return true;
    modelPages = {};
    qvLog(L"标准试卷图片特征点不足");
    return false;
}
