#include "ocr/pages/nearby_pairs.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <span>

#include "imaging/features/brief.h"
#include "platform/vector_clones.h"

namespace {

// Pixels.
constexpr float kReach = 100;
constexpr float kCellSide = 10;

// Differing bits of two descriptors that no longer count as a match.
constexpr int kTooDifferent = 28;

struct Corner {
    Corner() = default;
    Corner(const QvPageFeature& feature, int place) : point(feature.keypoints[place].pt), index(place) {
        std::memcpy(bits.data(), feature.descriptors.ptr(place), kBriefBytes);
        folded = {bits[0] ^ bits[2], bits[1] ^ bits[3]};
    }

    // Half the work, and enough to rule out nearly every corner: most have nothing in common.
    int leastDifferenceFrom(const Corner& other) const {
        return std::popcount(folded[0] ^ other.folded[0]) + std::popcount(folded[1] ^ other.folded[1]);
    }

    int differenceFrom(const Corner& other) const {
        const auto inWord = [&](int i) { return std::popcount(bits[i] ^ other.bits[i]); };
        return inWord(0) + inWord(1) + inWord(2) + inWord(3);
    }

    cv::Point2f point;
    int index = 0;
    std::array<std::uint64_t, 4> bits{};
    static_assert(sizeof bits == kBriefBytes);
    std::array<std::uint64_t, 2> folded{};
};

// What becomes of a corner whose rounded place is not a cell of the grid.
enum class Strays { Clamped, Filed };

// Corners in the order of the cells they lie in, so that a stretch of one row of cells is one span.
class CellIndex {
public:
    // Filed strays go by their plain row-major number: one rounded past the last column lands at the start of
    // the next row, out of reach of the wanted corners near it on any page wider than twice the reach, and one
    // past the last row is not filed.
    CellIndex(const QvPageFeature& feature, cv::Size size, Strays strays)
        : cells_(cvCeil(size.width / kCellSide), cvCeil(size.height / kCellSide)), starts_(cells_.area() + 1) {
        std::vector<int> cellOf(feature.descriptors.rows);
        for (int i = 0; i < feature.descriptors.rows; ++i) {
            const cv::Point2f point = feature.keypoints[i].pt;
            cellOf[i] = numberOf(strays == Strays::Clamped ? cellAt(point) : roundedCellAt(point));
        }
        const auto isFiled = [&](int cell) { return 0 <= cell && cell < cells_.area(); };
        for (const int cell : cellOf) {
            if (isFiled(cell))
                ++starts_[cell + 1];
        }
        std::partial_sum(starts_.begin(), starts_.end(), starts_.begin());
        corners_.resize(starts_.back());
        std::vector<int> next = starts_;
        for (int i = 0; i < feature.descriptors.rows; ++i) {
            if (isFiled(cellOf[i]))
                corners_[next[cellOf[i]]++] = {feature, i};
        }
    }

    static cv::Point roundedCellAt(cv::Point2f point) {
        return {cvRound(point.x / kCellSide), cvRound(point.y / kCellSide)};
    }

    cv::Point cellAt(cv::Point2f point) const {
        return {std::clamp(cvRound(point.x / kCellSide), 0, cells_.width - 1),
                std::clamp(cvRound(point.y / kCellSide), 0, cells_.height - 1)};
    }

    const std::vector<Corner>& corners() const { return corners_; }

    std::span<const Corner> stretch(int row, int firstColumn, int lastColumn) const {
        return {corners_.data() + starts_[numberOf({firstColumn, row})],
                corners_.data() + starts_[numberOf({lastColumn, row}) + 1]};
    }

private:
    int numberOf(cv::Point cell) const { return cell.y * cells_.width + cell.x; }

    cv::Size cells_;
    std::vector<int> starts_;
    std::vector<Corner> corners_;
};

struct Nearest {
    cv::Point2f point;
    int best = kTooDifferent;
    int second = kTooDifferent;

    double doubt() const {
        const double ambiguity = second > 0 ? static_cast<double>(best) / second : 1;
        return (ambiguity + static_cast<double>(best) / kTooDifferent) / 2;
    }
};

LW_VECTOR_CLONES Nearest mostSimilar(Corner wanted, const CellIndex& index) {
    const cv::Point first = index.cellAt(wanted.point - cv::Point2f(kReach, kReach));
    const cv::Point last = index.cellAt(wanted.point + cv::Point2f(kReach, kReach));
    Nearest nearest;
    for (int row = first.y; row <= last.y; ++row) {
        for (const Corner& corner : index.stretch(row, first.x, last.x)) {
            if (wanted.leastDifferenceFrom(corner) >= nearest.second) [[likely]]
                continue;
            const int difference = wanted.differenceFrom(corner);
            const cv::Point2f apart = corner.point - wanted.point;
            if (difference >= nearest.second || apart.dot(apart) > kReach * kReach)
                continue;
            if (difference < nearest.best)
                nearest = {corner.point, difference, nearest.best};
            else
                nearest.second = difference;
        }
    }
    return nearest;
}

}  // namespace

QvBestPairs qvFindNearbyPairs(const QvPageFeature& model, const QvPageFeature& cutOut, cv::Size size) {
    const CellIndex index(cutOut, size, Strays::Filed);
    // Neighbours are looked for one after the other, while the corners around them are still in the cache.
    const CellIndex wanted(model, size, Strays::Clamped);
    std::vector<Nearest> found(wanted.corners().size());
    for (const Corner& corner : wanted.corners())
        found[corner.index] = mostSimilar(corner, index);
    QvBestPairs pairs;
    for (std::size_t k = 0; k < found.size(); ++k) {
        if (found[k].best < kTooDifferent)
            pairs.add(model.keypoints[k].pt, found[k].point, found[k].doubt());
    }
    return pairs;
}
