// Chooses the triples of finder patterns that could frame a symbol.
#include <algorithm>
#include <optional>

#include "imaging/qr/qr_geometry.h"
#include "imaging/qr/qr_locator.h"
#include "imaging/qr/qr_symbol.h"

namespace {

constexpr double kMaxCornerAngle = 135 * kLwqrDegree;
constexpr double kMinOtherAngle = 27 * kLwqrDegree;
constexpr size_t kNearestFinders = 24;
constexpr int kMaxSpannedFinders = 6;  // a symbol's own three, and some chance look-alikes

LwqrTriple lwqrOrderTriple(const LwqrFinder& corner, const LwqrFinder& x, const LwqrFinder& y) {
    const double turn =
        lwqrClockwiseTurn(lwqrDirection(corner.center, y.center), lwqrDirection(corner.center, x.center));
    return turn <= std::numbers::pi ? LwqrTriple{corner, y, x} : LwqrTriple{corner, x, y};
}

// The corner finder is the one at the triangle's widest angle.
std::optional<LwqrTriple> lwqrCheckTriple(const LwqrFinder& p, const LwqrFinder& q, const LwqrFinder& r) {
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
                const std::optional<LwqrTriple> triple = lwqrCheckTriple(finders[i], finders[j], finders[k]);
                if (LwqrCode code; triple && lwqrDecodeTriple(gray, *triple, code))
                    codes.push_back(std::move(code));
            }
        }
    }
}
