#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <optional>

#include "imaging/qr/qr_corner.h"
#include "imaging/qr/qr_decoder.h"
#include "imaging/qr/qr_geometry.h"
#include "imaging/qr/qr_layout.h"
#include "imaging/qr/qr_locator.h"

namespace {

constexpr double kMaxCornerAngle = 135 * kLwqrDegree;
constexpr double kMinOtherAngle = 27 * kLwqrDegree;
constexpr double kMaxEdgeBend = 9 * kLwqrDegree;
constexpr int kMaxVersionEstimate = 44;
constexpr double kVersionTolerance = 0.1;  // of the estimate
constexpr double kEvenTrustSide = 20;      // pixels of finder side at which its edges count as much as symmetry
constexpr size_t kNearestFinders = 24;
constexpr int kMaxSpannedFinders = 6;  // a symbol's own three, and some chance look-alikes

// Corners and finders are named as in an upright symbol.
enum Corner { kTopLeft, kTopRight, kBottomRight, kBottomLeft };

struct Triple {
    LwqrFinder corner;
    LwqrFinder right;
    LwqrFinder bottom;
};

struct VersionEstimate {
    int version;
    int tolerance;
};

Triple lwqrOrderTriple(const LwqrFinder& corner, const LwqrFinder& x, const LwqrFinder& y) {
    const double turn =
        lwqrClockwiseTurn(lwqrDirection(corner.center, y.center), lwqrDirection(corner.center, x.center));
    return turn <= std::numbers::pi ? Triple{corner, y, x} : Triple{corner, x, y};
}

// The corner finder is the one at the triangle's widest angle.
std::optional<Triple> lwqrCheckTriple(const LwqrFinder& p, const LwqrFinder& q, const LwqrFinder& r) {
    const auto isCorner = [](double angle, double other1, double other2) {
        return angle > std::max(other1, other2) && angle < kMaxCornerAngle && std::min(other1, other2) > kMinOtherAngle;
    };
    const double atP = lwqrAngleAt(p.center, q.center, r.center);
    const double atQ = lwqrAngleAt(q.center, r.center, p.center);
    const double atR = lwqrAngleAt(r.center, p.center, q.center);
    if (isCorner(atP, atQ, atR))
        return lwqrOrderTriple(p, q, r);
    if (isCorner(atQ, atP, atR))
        return lwqrOrderTriple(q, p, r);
    if (isCorner(atR, atP, atQ))
        return lwqrOrderTriple(r, p, q);
    return std::nullopt;
}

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

std::optional<VersionEstimate> estimateVersion(const Triple& triple) {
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
std::optional<LwqrQuad> outline(const Triple& triple, cv::Size imageSize) {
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

bool lwqrDecodeTriple(const cv::Mat& gray, Triple triple, LwqrCode& code) {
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

// For each finder, the distance within which its nearest fellows lie.
std::vector<double> reachOfEach(const std::vector<LwqrFinder>& finders) {
    std::vector<double> reach;
    std::vector<double> distances(finders.size());
    for (const LwqrFinder& finder : finders) {
        std::ranges::transform(finders, distances.begin(),
                               [&](const LwqrFinder& other) { return lwqrDistance(finder.center, other.center); });
        std::ranges::sort(distances);
        reach.push_back(distances[std::min(kNearestFinders, distances.size() - 1)]);
    }
    return reach;
}

// Between the finders of a real symbol there are modules, which hardly ever look like one.
bool spansOtherFinders(cv::Point p, cv::Point q, cv::Point r, const std::vector<LwqrFinder>& finders) {
    const double turn = (q - p).cross(r - p);
    int spanned = 0;
    return std::ranges::any_of(finders, [&](const LwqrFinder& finder) {
        const cv::Point c = finder.center;
        const bool inside =
            turn * (q - p).cross(c - p) >= 0 && turn * (r - q).cross(c - q) >= 0 && turn * (p - r).cross(c - r) >= 0;
        return inside && ++spanned > kMaxSpannedFinders;
    });
}

}  // namespace

// The lettered boxes of an answer form pass for finders by the hundred, and trying every three of them would take
// minutes. So only neighbours with nothing between them are tried.
void lwqrDecodeCodes(std::vector<LwqrCode>& codes, const std::vector<LwqrFinder>& finders, const cv::Mat& img) {
    const cv::Mat gray = lwqrToGray(img);
    const std::vector<double> reach = reachOfEach(finders);
    const auto near = [&](size_t a, size_t b) {
        return lwqrDistance(finders[a].center, finders[b].center) <= std::max(reach[a], reach[b]);
    };
    codes.clear();
    for (size_t i = 0; i < finders.size(); ++i) {
        for (size_t j = i + 1; j < finders.size(); ++j) {
            for (size_t k = j + 1; k < finders.size() && near(i, j); ++k) {
                if (! near(i, k) || ! near(j, k) ||
                    spansOtherFinders(finders[i].center, finders[j].center, finders[k].center, finders))
                    continue;
                const std::optional<Triple> triple = lwqrCheckTriple(finders[i], finders[j], finders[k]);
                if (LwqrCode code; triple && lwqrDecodeTriple(gray, *triple, code))
                    codes.push_back(std::move(code));
            }
        }
    }
}
