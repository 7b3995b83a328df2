#include "imaging/qr/qr_symbol.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <optional>

#include "imaging/qr/qr_corner.h"
#include "imaging/qr/qr_decoder.h"
#include "imaging/qr/qr_geometry.h"
#include "imaging/qr/qr_layout.h"

namespace {

constexpr double kMaxEdgeBend = 9 * kLwqrDegree;
constexpr int kMaxVersionEstimate = 44;
constexpr double kVersionTolerance = 0.1;  // of the estimate
constexpr double kEvenTrustSide = 20;      // pixels of finder side at which its edges count as much as symmetry

// Named as in an upright symbol.
enum Corner { kTopLeft, kTopRight, kBottomRight, kBottomLeft };

struct VersionEstimate {
    int version;
    int tolerance;
};

// Orders the corners clockwise, starting with the one that lies most nearly in the given direction.
void lwqrSortCorners(LwqrFinder& finder, double direction) {
    const auto bearing = [&](cv::Point corner) { return lwqrDirection(finder.center, corner); };
    const double first = bearing(std::ranges::min(
        finder.corners, {}, [&](cv::Point corner) { return lwqrTurnBetween(bearing(corner), direction); }));
    std::ranges::stable_sort(finder.corners, {},
                             [&](cv::Point corner) { return lwqrClockwiseTurn(first, bearing(corner)); });
}

// The version that the edge from the corner finder to another suggests; `end` is that edge's far corner.
std::optional<int> versionAlongEdge(const LwqrQuad& near, const LwqrQuad& far, Corner end) {
    if (lwqrAngleAt(near[kTopLeft], near[end], far[end]) > kMaxEdgeBend ||
        lwqrAngleAt(far[end], far[kTopLeft], near[kTopLeft]) > kMaxEdgeBend)
        return std::nullopt;
    const double finderSide = (lwqrDistance(near[kTopLeft], near[end]) + lwqrDistance(far[kTopLeft], far[end])) / 2;
    const double moduleSize = finderSide / kLwqrFinderModules;
    const int version = lwqrVersionOfWidth(cvRound(lwqrDistance(near[kTopLeft], far[end]) / moduleSize));
    return version >= 0 && version <= kMaxVersionEstimate ? std::optional(version) : std::nullopt;
}

std::optional<VersionEstimate> estimateVersion(const LwqrTriple& triple) {
    const std::optional<int> across = versionAlongEdge(triple.corner.corners, triple.right.corners, kTopRight);
    const std::optional<int> down = versionAlongEdge(triple.corner.corners, triple.bottom.corners, kBottomLeft);
    if (! across || ! down)
        return std::nullopt;
    const int version = (*across + *down) / 2;
    const int tolerance = std::max(1, cvRound(version * kVersionTolerance));
    if (std::abs(*across - *down) > 2 * tolerance)
        return std::nullopt;
    return VersionEstimate{version, tolerance};
}

// The fourth corner blends where the finders' outer edges meet, which follows perspective but needs large finders,
// with the corner that completes the parallelogram.
std::optional<LwqrQuad> outline(const LwqrTriple& triple, cv::Size imageSize) {
    const cv::Point origin = triple.corner.corners[kTopLeft];
    const LwqrQuad& right = triple.right.corners;
    const LwqrQuad& bottom = triple.bottom.corners;
    const std::optional<cv::Point> meeting =
        lwqrIntersectLines(right[kTopRight], right[kBottomRight], bottom[kBottomLeft], bottom[kBottomRight]);
    if (! meeting)
        return std::nullopt;
    const cv::Point2d completion = right[kTopRight] + bottom[kBottomLeft] - origin;
    const double trust = std::min(lwqrDistance(right[kTopRight], right[kBottomRight]),
                                  lwqrDistance(bottom[kBottomLeft], bottom[kBottomRight])) /
                         kEvenTrustSide;
    const cv::Point fourth = (trust * cv::Point2d(*meeting) + completion) / (trust + 1);
    // Nearly parallel edges put it anywhere, and tracing an edge takes time in proportion to its length.
    if (lwqrDistance(origin, fourth) > 2.0 * (imageSize.width + imageSize.height))
        return std::nullopt;
    return LwqrQuad{origin, right[kTopRight], fourth, bottom[kBottomLeft]};
}

cv::Mat straightened(const cv::Mat& gray, const LwqrQuad& corners) {
    const double across = lwqrDistance(corners[kTopLeft], corners[kTopRight]);
    const double down = lwqrDistance(corners[kTopLeft], corners[kBottomLeft]);
    return lwqrWarpQuad(gray, corners, std::max(1, cvRound((across + down) / 2)));
}

bool lwqrSampleAndDecode(LwqrCode& code, const cv::Mat& symbol, int version) {
    if (! lwqrIsVersion(version))
        return false;
    const int n = lwqrModulesAcross(version);
    cv::Mat samples;
    cv::resize(symbol, samples, {n, n});
    const cv::Mat dark = samples <= cv::mean(samples)[0];
    return lwqrDecodeModules(code, {dark.data, dark.total()}, n);
}

bool decodeNearVersion(LwqrCode& code, const cv::Mat& symbol, VersionEstimate estimate) {
    bool decoded = lwqrSampleAndDecode(code, symbol, estimate.version);
    for (int off = 1; ! decoded && off <= estimate.tolerance; ++off) {
        decoded = lwqrSampleAndDecode(code, symbol, estimate.version - off) ||
                  lwqrSampleAndDecode(code, symbol, estimate.version + off);
    }
    return decoded;
}

}  // namespace

bool lwqrDecodeTriple(const cv::Mat& gray, LwqrTriple triple, LwqrCode& code) {
    const cv::Point diagonalEnds = triple.right.center + triple.bottom.center;
    const double towardsOrigin = lwqrDirection({diagonalEnds.x / 2, diagonalEnds.y / 2}, triple.corner.center);
    for (LwqrFinder* finder : {&triple.corner, &triple.right, &triple.bottom})
        lwqrSortCorners(*finder, towardsOrigin);

    const std::optional<VersionEstimate> estimate = estimateVersion(triple);
    const std::optional<LwqrQuad> corners = outline(triple, gray.size());
    if (! estimate || ! corners)
        return false;
    code.corners = *corners;
    if (lwqrSampleAndDecode(code, straightened(gray, code.corners), estimate->version))
        return true;
    lwqrRefineCorner(gray, code.corners);
    return decodeNearVersion(code, straightened(gray, code.corners), *estimate);
}
