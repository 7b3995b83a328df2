#include "ocr/pages/page_transform.h"

#include <algorithm>
#include <numeric>
#include <optional>

#include "ocr/pages/angles.h"
#include "ocr/pages/page_geometry.h"
#include "platform/vector_clones.h"

namespace {

// Lengths are pixels. Two points fix a transform well only when they are far apart.
constexpr double kLongBaseline = 500;
constexpr double kMinScale = 0.4;
constexpr double kMaxScale = 2.2;
constexpr double kMaxSkewTangent = 0.17632698;  // of 10 degrees
constexpr double kMaxOverlap = 0.1;
constexpr double kMaxOffScanLead = 1.5;
constexpr float kAgreeingErrorSquared = 100;
constexpr float kExactErrorSquared = 0.5;

// Maps (x, y) to (a x - b y, b x + a y) + shift.
struct Similarity {
    double a = 1;
    double b = 0;
    cv::Point2d shift;

    cv::Point2d operator()(cv::Point2d p) const { return {a * p.x - b * p.y + shift.x, b * p.x + a * p.y + shift.y}; }

    double squaredError(const QvPointPair& pair) const {
        const cv::Point2d error = (*this)(pair.src) - cv::Point2d(pair.dst);
        return error.dot(error);
    }

    cv::RotatedRect place(cv::Size2d page) const {
        return {(*this)({page.width / 2, page.height / 2}), page * std::sqrt(a * a + b * b),
                static_cast<float>(qvDirectionOf({a, b}))};
    }

    // These two are those of `place`, without its trigonometry: they are asked of every candidate.
    double tangentOfSkew() const { return std::min(std::abs(a), std::abs(b)) / std::max(std::abs(a), std::abs(b)); }

    cv::Rect boundsOf(cv::Size2d page) const {
        const cv::Point2d center = (*this)({page.width / 2, page.height / 2});
        const cv::Point2d reach(std::abs(a) * page.width + std::abs(b) * page.height,
                                std::abs(b) * page.width + std::abs(a) * page.height);
        const cv::Point2d first = center - reach / 2;
        const cv::Point2d last = center + reach / 2;
        return {cv::Point(cvFloor(first.x), cvFloor(first.y)), cv::Point(cvCeil(last.x) + 1, cvCeil(last.y) + 1)};
    }
};

std::optional<Similarity> similarityThrough(const QvPointPair& first, const QvPointPair& second, double minBaseline) {
    const cv::Point2d u = cv::Point2d(second.src) - cv::Point2d(first.src);
    const cv::Point2d v = cv::Point2d(second.dst) - cv::Point2d(first.dst);
    const double squaredBaseline = u.dot(u);
    if (squaredBaseline < minBaseline * minBaseline)
        return std::nullopt;
    const double scale = std::sqrt(v.dot(v) / squaredBaseline);
    if (scale < kMinScale || scale > kMaxScale)
        return std::nullopt;
    Similarity map{u.dot(v) / squaredBaseline, u.cross(v) / squaredBaseline, {}};
    map.shift = cv::Point2d(first.dst) - map(first.src);
    return map;
}

enum class Fit { Impossible, OffTheScan, Possible };

// Where on the scan a page may lie.
struct Room {
    cv::Rect scan;
    double minInside;
    const std::vector<cv::RotatedRect>& taken;

    Fit fitOf(const Similarity& map, cv::Size page) const {
        if (map.tangentOfSkew() > kMaxSkewTangent)
            return Fit::Impossible;
        const cv::Rect bounds = map.boundsOf(page);
        double overlap = 0;
        for (const cv::RotatedRect& other : taken)
            overlap += qvShareInside(bounds, other.boundingRect());
        if (overlap > kMaxOverlap)
            return Fit::Impossible;
        return qvShareInside(bounds, scan) >= minInside ? Fit::Possible : Fit::OffTheScan;
    }
};

// Weighs candidate maps against all the pairs. Nearly all the time is spent here, so the pairs are held as floats,
// in blocks that the compiler turns into vector instructions.
class Jury {
public:
    explicit Jury(const std::vector<QvPointPair>& pairs) : blocks_((pairs.size() + kLanes - 1) / kLanes) {
        for (std::size_t k = 0; k < pairs.size(); ++k) {
            Block& block = blocks_[k / kLanes];
            block.srcX[k % kLanes] = pairs[k].src.x;
            block.srcY[k % kLanes] = pairs[k].src.y;
            block.dstX[k % kLanes] = pairs[k].dst.x;
            block.dstY[k % kLanes] = pairs[k].dst.y;
            block.value[k % kLanes] = static_cast<float>(pairs[k].value);
        }
    }

    LW_VECTOR_CLONES double evaluate(const Similarity& map) {
        const auto a = static_cast<float>(map.a);
        const auto b = static_cast<float>(map.b);
        const cv::Point2f shift = map.shift;
        std::array<float, kSums> sums{};
        for (Block& block : blocks_) {
            Lanes votes;
            for (std::size_t k = 0; k < kLanes; ++k) {
                const float dx = a * block.srcX[k] - b * block.srcY[k] + shift.x - block.dstX[k];
                const float dy = b * block.srcX[k] + a * block.srcY[k] + shift.y - block.dstY[k];
                const float agreement = kAgreeingErrorSquared - (dx * dx + dy * dy);
                votes[k] = (agreement + std::abs(agreement)) * block.value[k];  // twice its positive part
                block.bestAgreement[k] = agreement > block.bestAgreement[k] ? agreement : block.bestAgreement[k];
            }
            for (std::size_t k = 0; k < kSums; ++k)
                sums[k] = sums[k] + votes[k] + votes[k + kSums];
        }
        return std::accumulate(sums.begin(), sums.end(), 0.0) / (2 * kAgreeingErrorSquared);
    }

    // Whether a map evaluated since the last `forget` explains the pair exactly.
    bool isExplained(std::size_t k) const {
        return blocks_[k / kLanes].bestAgreement[k % kLanes] > kAgreeingErrorSquared - kExactErrorSquared;
    }

    void forget() {
        for (Block& block : blocks_)
            block.bestAgreement = {};
    }

private:
    static constexpr std::size_t kSums = 4;
    static constexpr std::size_t kLanes = 2 * kSums;
    using Lanes = std::array<float, kLanes>;
    struct Block {
        Lanes srcX, srcY, dstX, dstY, value, bestAgreement;
    };

    std::vector<Block> blocks_;
};

int countAgreeing(const Similarity& map, const std::vector<QvPointPair>& pairs) {
    return static_cast<int>(std::ranges::count_if(
        pairs, [&](const QvPointPair& pair) { return map.squaredError(pair) < kAgreeingErrorSquared; }));
}

}  // namespace

QvPageEstimate qvEstimatePageTransform(const std::vector<QvPointPair>& pairs, cv::Size srcSize, cv::Size dstSize,
                                       const std::vector<cv::RotatedRect>& existing, double minInside) {
    const Room room{{{}, dstSize}, minInside, existing};
    const double minBaseline = std::min(std::hypot(srcSize.width, srcSize.height) / 2, kLongBaseline);
    QvPageEstimate best;
    double bestOffScan = 0;
    Jury jury(pairs);
    Jury offScanJury(pairs);
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        jury.forget();
        offScanJury.forget();
        for (std::size_t m = i + 1; m < pairs.size(); ++m) {
            // A partner that an earlier candidate explains exactly would only give that candidate again.
            const auto map = jury.isExplained(m) ? std::nullopt : similarityThrough(pairs[i], pairs[m], minBaseline);
            const Fit fit = map ? room.fitOf(*map, srcSize) : Fit::Impossible;
            if (fit == Fit::OffTheScan && ! offScanJury.isExplained(m))
                bestOffScan = std::max(bestOffScan, offScanJury.evaluate(*map));
            if (const double evaluation = fit == Fit::Possible ? jury.evaluate(*map) : 0; evaluation > best.evaluation)
                best = {map->place(srcSize), countAgreeing(*map, pairs), evaluation};
        }
    }
    // When the page really reaches off the scan, the best place on it is one that has slipped by a row or a column.
    return bestOffScan > kMaxOffScanLead * best.evaluation ? QvPageEstimate() : best;
}
