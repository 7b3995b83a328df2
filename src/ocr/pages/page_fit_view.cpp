#include "ocr/pages/page_fit_view.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstring>
#include <numeric>

namespace {

// Without a processor instruction to count with, std::popcount becomes a call for every word.
int bitsIn(std::uint64_t v) {
    constexpr std::uint64_t kOdd = 0x5555555555555555;
    constexpr std::uint64_t kPairs = 0x3333333333333333;
    constexpr std::uint64_t kNibbles = 0x0f0f0f0f0f0f0f0f;
    constexpr std::uint64_t kBytes = 0x0101010101010101;
    constexpr int kTopByte = 56;
    v -= (v >> 1) & kOdd;
    v = (v & kPairs) + ((v >> 2) & kPairs);
    v = (v + (v >> 4)) & kNibbles;
    return static_cast<int>((v * kBytes) >> kTopByte);
}

// How the points of a view of `size` move when cv::rotate turns it counterclockwise by `quarters`.
QvAffine turning(cv::Size size, int quarters) {
    const double w = size.width - 1;
    const double h = size.height - 1;
    switch (quarters) {
        case 1: return {0, 1, 0, -1, 0, w};
        case 2: return {-1, 0, w, 0, -1, h};
        case 3: return {0, -1, h, 1, 0, 0};
        default: return {1, 0, 0, 0, 1, 0};
    }
}

}  // namespace

QvAffine qvCompose(const QvAffine& outer, const QvAffine& inner) {
    const cv::Matx33d o(outer(0, 0), outer(0, 1), outer(0, 2), outer(1, 0), outer(1, 1), outer(1, 2), 0, 0, 1);
    const cv::Matx33d i(inner(0, 0), inner(0, 1), inner(0, 2), inner(1, 0), inner(1, 1), inner(1, 2), 0, 0, 1);
    const cv::Matx33d p = o * i;
    return {p(0, 0), p(0, 1), p(0, 2), p(1, 0), p(1, 1), p(1, 2)};
}

QvAffine qvInverse(const QvAffine& a) {
    QvAffine inverse;
    cv::invertAffineTransform(a, inverse);
    return inverse;
}

double qvLargestCornerMove(const QvAffine& a, const QvAffine& b, cv::Size page) {
    double most = 0;
    for (const cv::Point2d corner : {cv::Point2d(0, 0), cv::Point2d(page.width, 0), cv::Point2d(0, page.height),
                                     cv::Point2d(page.width, page.height)})
        most = std::max(most, cv::norm(qvApply(a, corner) - qvApply(b, corner)));
    return most;
}

QvCornerBits::QvCornerBits(const cv::Mat& descriptors, int row) {
    std::memcpy(words.data(), descriptors.ptr(row), kBriefBytes);
}

int QvCornerBits::differenceFrom(const QvCornerBits& other, int enough) const {
    int bits = 0;
    for (std::size_t i = 0; i < words.size() && bits < enough; ++i)
        bits += bitsIn(words[i] ^ other.words[i]);
    return bits;
}

QvFitView::QvFitView(const QvPageCorners& scan, double scale, int quarters) {
    const QvAffine scaling(scale, 0, 0.5 * scale - 0.5, 0, scale, 0.5 * scale - 0.5);
    fromScan = qvCompose(turning(scan.size, quarters), scaling);
    const QvPageFeature feature = qvTurnedPageFeature(scan, quarters);
    const cv::Size turned = qvTurnedSize(scan.size, quarters);
    columns = turned.width / kQvFitCellSide + 1;
    rows = turned.height / kQvFitCellSide + 1;
    std::vector<int> cellOf(feature.keypoints.size());
    starts.assign(static_cast<std::size_t>(columns) * rows + 1, 0);
    for (std::size_t i = 0; i < cellOf.size(); ++i) {
        cellOf[i] = cellNumber(feature.keypoints[i].pt);
        ++starts[cellOf[i] + 1];
    }
    std::partial_sum(starts.begin(), starts.end(), starts.begin());
    points.resize(cellOf.size());
    bits.resize(cellOf.size());
    std::vector<int> next(starts.begin(), starts.end() - 1);
    for (std::size_t i = 0; i < cellOf.size(); ++i) {
        const int place = next[cellOf[i]]++;
        points[place] = feature.keypoints[i].pt;
        bits[place] = QvCornerBits(feature.descriptors, static_cast<int>(i));
    }
}

int QvFitView::cellNumber(cv::Point2f p) const {
    const int column = std::clamp(static_cast<int>(p.x) / kQvFitCellSide, 0, columns - 1);
    const int row = std::clamp(static_cast<int>(p.y) / kQvFitCellSide, 0, rows - 1);
    return row * columns + column;
}
