#include "imaging/qr/qr_corner.h"

#include <algorithm>
#include <cmath>

#include "imaging/qr/qr_geometry.h"

namespace {

constexpr double kSearchAngle = 10 * kLwqrDegree;  // either side of the expected edge
constexpr double kMinSearchStep = 0.25 * kLwqrDegree;
constexpr double kMaxDeviationPenalty = 16;  // grey levels, at the ends of the search
constexpr double kQuarterTurn = 90 * kLwqrDegree;

cv::Point2d unitVector(double direction) {
    return {std::cos(direction), std::sin(direction)};
}

// High when the ray runs over dark pixels that have light ones a step to the outside.
double lwqrEdgeScore(const cv::Mat1b& gray, cv::Point from, double direction, double outside, double length) {
    const cv::Rect image({}, gray.size());
    const cv::Point2d along = unitVector(direction);
    const cv::Point across = unitVector(outside);
    double contrast = 0;
    for (int step = 0; step <= cvRound(length); ++step) {
        const cv::Point point = from + cv::Point(along * step);
        if (image.contains(point) && image.contains(point + across))
            contrast += gray(point + across) - gray(point);
    }
    return contrast / length;
}

// The far end of the edge that starts at `from` and runs roughly to `towards`.
cv::Point lwqrTraceEdge(const cv::Mat1b& gray, cv::Point from, cv::Point towards, double side) {
    if (from == towards)
        return towards;
    const double length = lwqrDistance(from, towards);
    const double expected = lwqrDirection(from, towards);
    const double step = std::max(std::asin(1 / length), kMinSearchStep);
    const int steps = cvRound(kSearchAngle / step);

    double bestDirection = expected;
    double bestScore = lwqrEdgeScore(gray, from, expected, expected + side, length);
    for (int i = -steps; steps > 0 && i <= steps; ++i) {
        const double direction = expected + i * step;
        const double penalty = kMaxDeviationPenalty * std::abs(i) / steps;
        const double score = lwqrEdgeScore(gray, from, direction, direction + side, length) - penalty;
        if (score > bestScore) {
            bestScore = score;
            bestDirection = direction;
        }
    }
    return from + cv::Point(unitVector(bestDirection) * length);
}

}  // namespace

void lwqrRefineCorner(const cv::Mat& gray, LwqrQuad& corners) {
    const cv::Point rightEnd = lwqrTraceEdge(gray, corners[1], corners[2], -kQuarterTurn);
    const cv::Point bottomEnd = lwqrTraceEdge(gray, corners[3], corners[2], kQuarterTurn);
    corners[2] = lwqrIntersectLines(corners[1], rightEnd, corners[3], bottomEnd).value_or(corners[2]);
}
