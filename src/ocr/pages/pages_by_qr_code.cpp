#include "ocr/pages/pages_by_qr_code.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

#include "imaging/image_helpers.h"
#include "imaging/qr/qr_locator.h"
#include "ocr/pages/angles.h"
#include "ocr/pages/page_geometry.h"
#include "ocr/pages/pages_layout.h"

namespace {

// Pixels at 100 dpi.
constexpr double kUsualPageHeight = 1100;
constexpr double kFrameInset = 20;

// A suggestion agrees with the operator's frame when it is turned like it and covers most of it.
constexpr double kMaxSkewDegrees = 20;
constexpr double kMinCoverage = 0.7;

// In pixels of the page as given.
std::vector<cv::Point2d> codeCenters(const cv::Mat& pageImg, int dpi) {
    const double scale = static_cast<double>(kPageDpi) / dpi;
    cv::Mat gray;
    if (qvSizeAtPageDpi(pageImg.size(), dpi).empty() || ! lwcvToGray(pageImg, gray))
        return {};
    cv::resize(gray, gray, {}, scale, scale);
    std::vector<LwqrFinder> finders;
    std::vector<LwqrCode> codes;
    lwqrFindCodes(finders, gray);
    lwqrDecodeCodes(codes, finders, gray);
    std::vector<cv::Point2d> centers(codes.size());
    std::ranges::transform(codes, centers.begin(), [&](const LwqrCode& code) {
        const auto& [a, b, c, d] = code.corners;
        return cv::Point2d(a + b + c + d) / 4 / scale;
    });
    return centers;
}

int quarterTurnsByCode(cv::Point2d code, cv::Point2d pageCenter) {
    const bool above = code.y < pageCenter.y;
    if (code.x < pageCenter.x)
        return above ? 0 : 3;
    return above ? 1 : 2;
}

int quarterTurnsBySize(cv::Size size) {
    return std::abs(size.width - kUsualPageHeight) < std::abs(size.height - kUsualPageHeight) ? 1 : 0;
}

// The half with more codes is the front.
std::vector<cv::RotatedRect> qvFindPagePosByQrCodeAtDpi(const cv::Mat& img, QV_PAGE_LAYOUT layout, int dpi) {
    std::vector<cv::RotatedRect> frames(layout == QV_PAGE_LAYOUT_SINGLE ? 1 : 2);
    if (layout == QV_PAGE_LAYOUT_SINGLE) {
        qvFindPaperNumberQrPos(frames[0], img, dpi);
        return frames;
    }
    const bool sideBySide = layout == QV_PAGE_LAYOUT_LEFT_RIGHT;
    const cv::Point fold = sideBySide ? cv::Point(img.cols / 2, 0) : cv::Point(0, img.rows / 2);
    const cv::Rect first(0, 0, sideBySide ? fold.x : img.cols, sideBySide ? img.rows : fold.y);
    const int firstCodes = qvFindPaperNumberQrPos(frames[0], img(first), dpi);
    const int secondCodes = qvFindPaperNumberQrPos(frames[1], img({fold, cv::Point(img.size())}), dpi);
    frames[1].center += cv::Point2f(fold);
    if (secondCodes > firstCodes)
        std::swap(frames[0], frames[1]);
    return frames;
}

double agreement(const cv::RotatedRect& frame, const cv::RotatedRect& drawn) {
    const double skew = qvSkewOf(frame.angle - drawn.angle);
    const double coverage = qvShareInside(drawn.boundingRect(), frame.boundingRect());
    return skew <= kMaxSkewDegrees && coverage >= kMinCoverage ? 1 - skew / kMaxSkewDegrees + coverage : 0;
}

}  // namespace

int qvFindPaperNumberQrPos(cv::RotatedRect& pos, const cv::Mat& pageImg, int dpi) {
    const std::vector<cv::Point2d> codes = codeCenters(pageImg, dpi);
    const cv::Point2d center(pageImg.cols / 2.0, pageImg.rows / 2.0);
    const int turns = codes.size() == 1 ? quarterTurnsByCode(codes.front(), center)
                                        : quarterTurnsBySize(qvSizeAtPageDpi(pageImg.size(), dpi));
    const double inset = dpi * kFrameInset / kPageDpi;
    cv::Size2d size(pageImg.cols - inset, pageImg.rows - inset);
    if (turns % 2 == 1)
        std::swap(size.width, size.height);
    pos = {center, size, static_cast<float>(turns * kRightAngle)};
    return static_cast<int>(codes.size());
}

bool qvFindPagePosByQrCode(std::vector<cv::RotatedRect>& pagePos, int& dpi, const cv::Mat& img,
                           const std::vector<cv::RotatedRect>& inPos, const QvDiscernParams& params) {
    int knownDpi = params.inputDpi;
    if (knownDpi <= 0 && ! inPos.empty())
        knownDpi = cvRound(inPos.front().size.height / kUsualPageHeight) * kPageDpi;
    const std::vector<QvLayoutCandidate> candidates = qvGetPageLayouts(img, params.inputLayout, knownDpi, true);
    if (inPos.empty()) {
        dpi = candidates.front().dpi;
        pagePos = qvFindPagePosByQrCodeAtDpi(img, candidates.front().layout, dpi);
        return true;
    }

    pagePos.clear();
    double best = 0;
    for (const QvLayoutCandidate& candidate : candidates) {
        std::vector<cv::RotatedRect> frames = qvFindPagePosByQrCodeAtDpi(img, candidate.layout, candidate.dpi);
        if (frames.size() <= inPos.size())
            continue;
        const auto score = [&](const cv::RotatedRect& frame) { return agreement(frame, inPos.front()); };
        std::iter_swap(frames.begin(), std::ranges::max_element(frames, {}, score));
        if (score(frames.front()) > best) {
            best = score(frames.front());
            pagePos = frames;
            dpi = candidate.dpi;
        }
    }
    return best > 0;
}
