#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <span>

#include "foundation/check.h"
#include "ocr/grids/masks.h"
#include "ocr/pages/angles.h"
#include "ocr/pages/pages_find_base.h"

namespace {

// Grey levels.
constexpr int kSurelyInk = 70;
constexpr int kPalestInk = 220;
constexpr int kLocalContrast = 6;

// Pixels at 100 dpi.
constexpr int kLocalWindow = 35;
constexpr int kThinnestMark = 5;
constexpr float kSameBlobTolerance = 2;
constexpr float kSameMarkTolerance = 3;

constexpr double kSameMarkDegrees = 5;

cv::Mat inkMask(const cv::Mat& gray) {
    cv::Mat locallyDark;
    cv::adaptiveThreshold(gray, locallyDark, UCHAR_MAX, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY_INV, kLocalWindow,
                          kLocalContrast);
    return ((gray <= kSurelyInk) | locallyDark) & (gray <= kPalestInk);
}

cv::Mat markKernel() {
    return cv::Mat::ones(kThinnestMark, kThinnestMark, CV_8UC1);
}

cv::Mat withoutStrokes(const cv::Mat& mask) {
    cv::Mat blobs;
    cv::morphologyEx(mask, blobs, cv::MORPH_OPEN, markKernel(), {-1, -1}, 1, cv::BORDER_CONSTANT, 0);
    return blobs;
}

cv::Mat withoutGaps(const cv::Mat& mask) {
    cv::Mat closed;
    cv::morphologyEx(mask, closed, cv::MORPH_CLOSE, markKernel());
    return closed;
}

std::vector<cv::RotatedRect> blobRects(const cv::Mat& blobImg) {
    std::vector<cv::RotatedRect> rects;
    for (const auto& outline : qvOuterContours(blobImg))
        rects.push_back(cv::minAreaRect(outline));
    return rects;
}

float sizeDifference(cv::Size2f a, cv::Size2f b) {
    return std::max(std::abs(a.width - b.width), std::abs(a.height - b.height));
}

bool isSameBlob(const cv::RotatedRect& a, const cv::RotatedRect& b) {
    return cv::norm(a.center - b.center) <= kSameBlobTolerance &&
           std::min(sizeDifference(a.size, b.size), sizeDifference(a.size, {b.size.height, b.size.width})) <
               kSameBlobTolerance;
}

bool isSameMark(const QvPageMark& a, const QvPageMark& b) {
    return a.kind == b.kind && cv::norm(a.center - b.center) <= kSameMarkTolerance &&
           sizeDifference(a.size, b.size) <= kSameMarkTolerance &&
           qvAngleDifference(a.angle, b.angle) < kSameMarkDegrees;
}

}  // namespace

// The first pass finds marks that print or writing touches, the second those with white streaks.
QvPageMarks QvPagesFindBase::findMarks(const cv::Mat& grayImg) const {
    QV_ASSERT(! grayImg.empty() && grayImg.type() == CV_8UC1);
    const cv::Mat ink = inkMask(grayImg);
    QvPageMarks marks;
    std::vector<cv::RotatedRect> tried;
    findMarksInBinary(marks, tried, grayImg, ink, withoutStrokes(ink));
    findMarksInBinary(marks, tried, grayImg, ink, withoutStrokes(withoutGaps(ink)));
    return marks;
}

void QvPagesFindBase::findMarksInBinary(QvPageMarks& marks, std::vector<cv::RotatedRect>& tried, const cv::Mat& grayImg,
                                        const cv::Mat& binaryImg, const cv::Mat& blobImg) const {
    const std::size_t earlierMarks = marks.size();
    const std::size_t earlierBlobs = tried.size();
    for (const cv::RotatedRect& blob : blobRects(blobImg)) {
        if (std::ranges::any_of(std::span(tried).first(earlierBlobs),
                                [&](const cv::RotatedRect& other) { return isSameBlob(other, blob); }))
            continue;
        tried.push_back(blob);
        QvPageMark mark;
        if (refineMark(mark, blob, grayImg, binaryImg) &&
            std::ranges::none_of(std::span(marks).first(earlierMarks),
                                 [&](const QvPageMark& other) { return isSameMark(other, mark); }))
            marks.push_back(std::move(mark));
    }
}
