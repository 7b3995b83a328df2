#include "ocr/pages/nearby_pairs.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <span>

#include "imaging/features/brief.h"

namespace {

// Pixels.
constexpr float kReach = 100;
constexpr float kCellSide = 10;

// Differing bits of two descriptors that no longer count as a match.
constexpr int kTooDifferent = 28;

struct Corner {
    Corner(const QvPageFeature& feature, int index) : point(feature.keypoints[index].pt) {
        std::memcpy(bits.data(), feature.descriptors.ptr(index), kBriefBytes);
    }

    // Gives up early: nearly all comparisons are between corners that have nothing in common.
    int differenceUpTo(int limit, const Corner& other) const {
        int difference = 0;
        for (std::size_t i = 0; i < bits.size() && difference < limit; i += 2)
            difference += std::popcount(bits[i] ^ other.bits[i]) + std::popcount(bits[i + 1] ^ other.bits[i + 1]);
        return difference;
    }

    cv::Point2f point;
    std::array<std::uint64_t, kBriefBytes / sizeof(std::uint64_t)> bits{};
};

// Corners in the order of the cells they lie in, so that a stretch of one row of cells is one span.
class CellIndex {
public:
    CellIndex(const QvPageFeature& feature, cv::Size size)
        : cells_(cvCeil(size.width / kCellSide), cvCeil(size.height / kCellSide)), starts_(cells_.area() + 1) {
        for (int i = 0; i < feature.descriptors.rows; ++i)
            ++starts_[numberOf(cellAt(corners_.emplace_back(feature, i).point)) + 1];
        std::partial_sum(starts_.begin(), starts_.end(), starts_.begin());
        std::ranges::stable_sort(corners_, {}, [&](const Corner& corner) { return numberOf(cellAt(corner.point)); });
    }

    cv::Point cellAt(cv::Point2f point) const {
        return {std::clamp(cvRound(point.x / kCellSide), 0, cells_.width - 1),
                std::clamp(cvRound(point.y / kCellSide), 0, cells_.height - 1)};
    }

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

Nearest mostSimilar(const Corner& wanted, const CellIndex& index) {
    const cv::Point first = index.cellAt(wanted.point - cv::Point2f(kReach, kReach));
    const cv::Point last = index.cellAt(wanted.point + cv::Point2f(kReach, kReach));
    Nearest nearest;
    for (int row = first.y; row <= last.y; ++row) {
        for (const Corner& corner : index.stretch(row, first.x, last.x)) {
            const int difference = wanted.differenceUpTo(nearest.second, corner);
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
    const CellIndex index(cutOut, size);
    QvBestPairs pairs;
    for (int k = 0; k < model.descriptors.rows; ++k) {
        const Corner corner(model, k);
        if (const Nearest nearest = mostSimilar(corner, index); nearest.best < kTooDifferent)
            pairs.add(corner.point, nearest.point, nearest.doubt());
    }
    return pairs;
}
