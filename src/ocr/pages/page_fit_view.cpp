#include "ocr/pages/page_fit_view.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstring>
#include <numeric>

#include "imaging/image_helpers.h"

namespace {}  // namespace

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

QvFitView::QvFitView(const QvPageCorners& scan, double scale, int quarters) {
    const QvAffine scaling(scale, 0, 0.5 * scale - 0.5, 0, scale, 0.5 * scale - 0.5);
    fromScan = qvCompose(lwcvQuarterTurn(scan.size, quarters), scaling);
    const QvPageFeature feature = qvTurnedPageFeature(scan, quarters);
    const cv::Size turned = lwcvTurnedSize(scan.size, quarters);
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
