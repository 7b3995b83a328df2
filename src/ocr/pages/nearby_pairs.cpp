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

    // Of equally different corners in reach the first one seen is kept.
    void consider(const Corner& wanted, const Corner& corner) {
        if (wanted.leastDifferenceFrom(corner) >= second) [[likely]]
            return;
        const int difference = wanted.differenceFrom(corner);
        const cv::Point2f apart = corner.point - wanted.point;
        if (difference >= second || apart.dot(apart) > kReach * kReach)
            return;
        if (difference < best)
            *this = {corner.point, difference, best};
        else
            second = difference;
    }
};

// The cells whose corners may lie in reach of a place.
struct Window {
    Window(const CellIndex& index, cv::Point2f place)
        : first(index.cellAt(place - cv::Point2f(kReach, kReach))),
          last(index.cellAt(place + cv::Point2f(kReach, kReach))) {}

    bool operator==(const Window&) const = default;

    cv::Point first;
    cv::Point last;
};

// Wanted corners with one window are looked for together, each corner in it loaded once for all of them; each
// wanted one still sees the corners in the order that it would see them alone.
constexpr std::size_t kMostTogether = 4;

template <std::size_t kCount>
LW_VECTOR_CLONES std::array<Nearest, kCount> mostSimilar(std::array<Corner, kCount> wanted, Window window,
                                                         const CellIndex& index) {
    std::array<Nearest, kCount> nearest{};
    for (int row = window.first.y; row <= window.last.y; ++row) {
        for (const Corner& corner : index.stretch(row, window.first.x, window.last.x)) {
#pragma GCC unroll 4
            for (std::size_t k = 0; k < kCount; ++k)
                nearest[k].consider(wanted[k], corner);
        }
    }
    return nearest;
}

// The size of the group is a constant of each search, so that the loop over the group unrolls.
template <std::size_t kCount = kMostTogether>
void findNearest(std::span<const Corner> group, Window window, const CellIndex& index, std::vector<Nearest>& found) {
    if constexpr (kCount > 1) {
        if (group.size() < kCount)
            return findNearest<kCount - 1>(group, window, index, found);
    }
    std::array<Corner, kCount> wanted;
    std::copy_n(group.begin(), kCount, wanted.begin());
    const std::array<Nearest, kCount> nearest = mostSimilar(wanted, window, index);
    for (std::size_t k = 0; k < kCount; ++k)
        found[wanted[k].index] = nearest[k];
}

// The first of `corners` and those after it, up to kMostTogether in all, that share its window.
std::span<const Corner> groupAtStart(std::span<const Corner> corners, Window window, const CellIndex& index) {
    std::size_t count = 1;
    while (count < std::min(kMostTogether, corners.size()) && Window(index, corners[count].point) == window)
        ++count;
    return corners.first(count);
}

}  // namespace

QvBestPairs qvFindNearbyPairs(const QvPageFeature& model, const QvPageFeature& cutOut, cv::Size size) {
    const CellIndex index(cutOut, size, Strays::Filed);
    // Neighbours are looked for one after the other, while the corners around them are still in the cache.
    const CellIndex wanted(model, size, Strays::Clamped);
    std::vector<Nearest> found(wanted.corners().size());
    for (std::span<const Corner> rest = wanted.corners(); ! rest.empty();) {
        const Window window(index, rest.front().point);
        const std::span<const Corner> group = groupAtStart(rest, window, index);
        findNearest(group, window, index, found);
        rest = rest.subspan(group.size());
    }
    QvBestPairs pairs;
    for (std::size_t k = 0; k < found.size(); ++k) {
        if (found[k].best < kTooDifferent)
            pairs.add(model.keypoints[k].pt, found[k].point, found[k].doubt());
    }
    return pairs;
}
