#include "ocr/pages/page_transform.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <span>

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
    std::vector<cv::Rect> taken;  // the bounds of pages found before

    Fit fitOf(const Similarity& map, cv::Size page) const {
        if (map.tangentOfSkew() > kMaxSkewTangent)
            return Fit::Impossible;
        const cv::Rect bounds = map.boundsOf(page);
        double overlap = 0;
        for (const cv::Rect& other : taken)
            overlap += qvShareInside(bounds, other);
        if (overlap > kMaxOverlap)
            return Fit::Impossible;
        return qvShareInside(bounds, scan) >= minInside ? Fit::Possible : Fit::OffTheScan;
    }
};

// Weighs candidate maps against all the pairs. Nearly all the time is spent here, so the pairs are held as floats,
// in blocks that the compiler turns into vector instructions.
class Jury {
public:
    explicit Jury(const std::vector<QvPointPair>& pairs)
        : blocks_((pairs.size() + kLanes - 1) / kLanes), valueFrom_(blocks_.size() + 1) {
        for (std::size_t k = 0; k < pairs.size(); ++k) {
            Block& block = blocks_[k / kLanes];
            block.srcX[k % kLanes] = pairs[k].src.x;
            block.srcY[k % kLanes] = pairs[k].src.y;
            block.dstX[k % kLanes] = pairs[k].dst.x;
            block.dstY[k % kLanes] = pairs[k].dst.y;
            block.value[k % kLanes] = static_cast<float>(pairs[k].value);
        }
        for (std::size_t j = blocks_.size(); j-- > 0;)
            valueFrom_[j] = valueFrom_[j + 1] + std::accumulate(blocks_[j].value.begin(), blocks_[j].value.end(), 0.0);
    }

    // The evaluation of the map when it exceeds `lead`, else at most `lead`. Only pairs from `firstAsked` on are asked
    // about by `isExplained` before the next `forget`, so the blocks before the one that holds it note nothing and are
    // weighed only for the sum: the rest are weighed first, and the blocks before are left once those not yet weighed
    // could not lift the sum above `lead`. Else the rest are weighed again, to sum the votes in the blocks' order.
    LW_VECTOR_CLONES double evaluate(const Similarity& map, std::size_t firstAsked, double lead) {
        const Map floats{static_cast<float>(map.a), static_cast<float>(map.b), map.shift};
        const std::size_t firstNoting = std::min(firstAsked / kLanes, blocks_.size());
        Sums noted{};
        for (std::size_t j = firstNoting; j < blocks_.size(); ++j)
            note(blocks_[j], vote(blocks_[j], floats, noted));
        // The blocks after block j and before firstNoting add at most twice kAgreeingErrorSquared times their values.
        // Their sum is the difference of two sums from the end, which may lose a few units in the last place of the
        // total.
        const double bar =
            2 * kAgreeingErrorSquared * (lead / kSafety + valueFrom_[firstNoting] - kValueRounding * valueFrom_[0]) -
            roughTotal(noted);
        Sums sums{};
        for (std::size_t j = 0; j < firstNoting; ++j) {
            vote(blocks_[j], floats, sums);
            if (j % kBlocksBetweenBounds == kBlocksBetweenBounds - 1 &&
                roughTotal(sums) + 2 * kAgreeingErrorSquared * valueFrom_[j + 1] <= bar)
                return 0;
        }
        for (std::size_t j = firstNoting; j < blocks_.size(); ++j)
            vote(blocks_[j], floats, sums);
        return evaluationOf(sums);
    }

    // Whether `evaluate` would give more than `limit`; it notes nothing, and stops once the pairs not yet weighed
    // could not make up the difference even if the map explained them exactly.
    LW_VECTOR_CLONES bool mayExceed(const Similarity& map, double limit) const {
        const Map floats{static_cast<float>(map.a), static_cast<float>(map.b), map.shift};
        std::array<float, kSums> sums{};
        for (std::size_t j = 0; j < blocks_.size(); ++j) {
            vote(blocks_[j], floats, sums);
            if (j % kBlocksBetweenBounds == 0 && (evaluationOf(sums) + valueFrom_[j + 1]) * kSafety <= limit)
                return false;
        }
        return evaluationOf(sums) > limit;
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
    static constexpr std::size_t kBlocksBetweenBounds = 4;
    // Float sums of votes that are never negative exceed their exact sums by far less than a thousandth over a few
    // hundred pairs.
    static constexpr double kSafety = 1.001;
    // Of the total value: far more than a few units in its last place.
    static constexpr double kValueRounding = 1e-12;
    using Lanes = std::array<float, kLanes>;
    using Sums = std::array<float, kSums>;
    struct Block {
        Lanes srcX, srcY, dstX, dstY, value, bestAgreement;
    };
    struct Map {
        float a;
        float b;
        cv::Point2f shift;
    };

    // Adds the block's votes to the sums, and returns how well the map agrees with each of its pairs. A vote is twice
    // the positive part of the agreement, times the pair's value: at most twice kAgreeingErrorSquared times it.
    static Lanes vote(const Block& block, const Map& map, Sums& sums) {
        Lanes agreements;
        Lanes votes;
        for (std::size_t k = 0; k < kLanes; ++k) {
            const float dx = map.a * block.srcX[k] - map.b * block.srcY[k] + map.shift.x - block.dstX[k];
            const float dy = map.b * block.srcX[k] + map.a * block.srcY[k] + map.shift.y - block.dstY[k];
            agreements[k] = kAgreeingErrorSquared - (dx * dx + dy * dy);
            votes[k] = (agreements[k] + std::abs(agreements[k])) * block.value[k];
        }
        for (std::size_t k = 0; k < kSums; ++k)
            sums[k] = sums[k] + votes[k] + votes[k + kSums];
        return agreements;
    }

    static void note(Block& block, const Lanes& agreements) {
        for (std::size_t k = 0; k < kLanes; ++k)
            block.bestAgreement[k] = agreements[k] > block.bestAgreement[k] ? agreements[k] : block.bestAgreement[k];
    }

    // Within far less than a thousandth of `evaluationOf`, times twice kAgreeingErrorSquared.
    static double roughTotal(Sums sums) { return (sums[0] + sums[1]) + (sums[2] + sums[3]); }

    static double evaluationOf(Sums sums) {
        return std::accumulate(sums.begin(), sums.end(), 0.0) / (2 * kAgreeingErrorSquared);
    }

    std::vector<Block> blocks_;
    std::vector<double> valueFrom_;  // of the pairs in each block and those after it
};

// The model's places as doubles, to pass over first the many partners that lie too close to a pair to fix a map.
class Baselines {
public:
    Baselines(const std::vector<QvPointPair>& pairs, double minBaseline)
        : least_(minBaseline * minBaseline), far_(pairs.size()) {
        for (const QvPointPair& pair : pairs) {
            x_.push_back(pair.src.x);
            y_.push_back(pair.src.y);
        }
    }

    // The partners of `first` after it, in their order, that lie far enough from it for `similarityThrough`. Whether
    // one does is as good as random, so they are gathered without a branch on each.
    std::span<const std::size_t> farFrom(std::size_t first) {
        std::size_t count = 0;
        for (std::size_t second = first + 1; second < x_.size(); ++second) {
            const double dx = x_[second] - x_[first];
            const double dy = y_[second] - y_[first];
            far_[count] = second;
            count += dx * dx + dy * dy < least_ ? 0 : 1;
        }
        return {far_.data(), count};
    }

private:
    double least_;
    std::vector<double> x_;
    std::vector<double> y_;
    std::vector<std::size_t> far_;
};

// A map through two pairs that would put the page partly off the scan.
struct OffScanCandidate {
    std::size_t first;
    std::size_t second;
    Similarity map;
};

// Whether the best of the candidates, tried in their order and each but those that an earlier one through the same
// first pair explains exactly, is evaluated higher than `lead`. Trying them all gives a best at least as high, and
// its bounds are quick to prove, so the candidates are tried in order only when one of them might lead.
bool anyLeads(const std::vector<OffScanCandidate>& candidates, Jury& jury, double lead) {
    if (std::ranges::none_of(candidates, [&](const OffScanCandidate& c) { return jury.mayExceed(c.map, lead); }))
        return false;
    double best = 0;
    for (std::size_t k = 0; k < candidates.size(); ++k) {
        const OffScanCandidate& candidate = candidates[k];
        if (k == 0 || candidate.first != candidates[k - 1].first)
            jury.forget();
        if (! jury.isExplained(candidate.second))
            best = std::max(best, jury.evaluate(candidate.map, candidate.second + 1, lead));
    }
    return best > lead;
}

int countAgreeing(const Similarity& map, const std::vector<QvPointPair>& pairs) {
    return static_cast<int>(std::ranges::count_if(
        pairs, [&](const QvPointPair& pair) { return map.squaredError(pair) < kAgreeingErrorSquared; }));
}

}  // namespace

QvPageEstimate qvEstimatePageTransform(const std::vector<QvPointPair>& pairs, cv::Size srcSize, cv::Size dstSize,
                                       const std::vector<cv::RotatedRect>& existing, double minInside) {
    Room room{{{}, dstSize}, minInside, {}};
    for (const cv::RotatedRect& page : existing)
        room.taken.push_back(page.boundingRect());
    const double minBaseline = std::min(std::hypot(srcSize.width, srcSize.height) / 2, kLongBaseline);
    QvPageEstimate best;
    std::vector<OffScanCandidate> offScan;
    Baselines baselines(pairs, minBaseline);
    Jury jury(pairs);
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        jury.forget();
        for (const std::size_t m : baselines.farFrom(i)) {
            // A partner that an earlier candidate explains exactly would only give that candidate again.
            const auto map = jury.isExplained(m) ? std::nullopt : similarityThrough(pairs[i], pairs[m], minBaseline);
            const Fit fit = map ? room.fitOf(*map, srcSize) : Fit::Impossible;
            if (fit == Fit::OffTheScan)
                offScan.push_back({i, m, *map});
            if (const double evaluation = fit == Fit::Possible ? jury.evaluate(*map, m + 1, best.evaluation) : 0;
                evaluation > best.evaluation)
                best = {map->place(srcSize), countAgreeing(*map, pairs), evaluation};
        }
    }
    // When the page really reaches off the scan, the best place on it is one that has slipped by a row or a column.
    Jury offScanJury(pairs);
    return anyLeads(offScan, offScanJury, kMaxOffScanLead * best.evaluation) ? QvPageEstimate() : best;
}
