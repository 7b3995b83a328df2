#include "imaging/features/brief.h"

#include <array>
#include <climits>
#include <limits>
#include <numeric>
#include <random>

#include "foundation/check.h"
#include "imaging/image_helpers.h"
#include "imaging/window_sums.h"

namespace {

// Pixels.
constexpr int kPatchSide = kBriefPatchSide;
constexpr int kSmoothingSide = 9;
constexpr int kReach = kPatchSide / 2 + kSmoothingSide / 2;

// Most of a page is bare paper, where scanner noise alone would decide a plain comparison.
// Grey levels.
constexpr int kMinContrast = 3;

constexpr int kSamples = 2 * kBriefBytes * CHAR_BIT;
constexpr unsigned kPatternSeed = 2010;

// Four uniform draws add up to nearly the Gaussian that works best, with a fifth of the patch as its
// deviation. Unlike std::normal_distribution they are the same with every library.
int bellOffset(std::mt19937& random) {
    constexpr int kDraws = 4;
    constexpr int kDrawReach = 8;
    for (;;) {
        int offset = 0;
        for (int i = 0; i < kDraws; ++i)
            offset += static_cast<int>(random() % (2 * kDrawReach + 1)) - kDrawReach;
        if (std::abs(offset) <= kPatchSide / 2)
            return offset;
    }
}

struct Offset {
    int x;
    int y;
};

// The sampled points, two for each bit, as they lie around an upright patch.
std::array<Offset, kSamples> drawnPattern() {
    std::mt19937 random(kPatternSeed);  // NOLINT(cert-msc32-c,cert-msc51-cpp): the pattern must never change
    std::array<Offset, kSamples> offsets{};
    for (Offset& offset : offsets) {
        offset.x = bellOffset(random);
        offset.y = bellOffset(random);
    }
    return offsets;
}

// An image turned by `quarters` comes back by turning it on by the rest of a whole turn.
int quartersBack(int quarters) {
    constexpr int kWholeTurn = 4;
    return (kWholeTurn - quarters) % kWholeTurn;
}

// Maps of quarter turns take whole pixels to whole pixels exactly.
cv::Point mapped(const cv::Matx23d& map, cv::Point p) {
    const cv::Vec2d place = map * cv::Vec3d(p.x, p.y, 1);
    return {cvRound(place[0]), cvRound(place[1])};
}

// The pattern of the image turned counterclockwise by `quarters`, as offsets into the unturned image, whose rows are
// `stride` long: a quarter turn moves an offset by its map's rotation alone.
std::array<int, kSamples> samplingPattern(int stride, int quarters) {
    const cv::Matx23d back = lwcvQuarterTurn({}, quartersBack(quarters));
    const cv::Point origin = mapped(back, {});
    std::array<int, kSamples> pattern{};
    for (int i = 0; Offset offset : drawnPattern()) {
        const cv::Point turned = mapped(back, {offset.x, offset.y}) - origin;
        pattern[i++] = turned.x + turned.y * stride;
    }
    return pattern;
}

// One where `to` is brighter than `from` by kMinContrast or more, the only case in which the difference below wraps
// round past zero and sets the top bit. Taking out that bit costs fewer instructions than a comparison does.
unsigned bit(uchar from, uchar to) {
    constexpr int kTopBit = std::numeric_limits<unsigned>::digits - 1;
    return (from + unsigned{kMinContrast - 1} - to) >> kTopBit;
}

// Corners are described several at a time, so that each offset loaded from the pattern serves all of them.
constexpr int kTogether = 4;

// The descriptors of the corners at `centers`, each into its own row.
template <int kCorners>
void describe(const std::array<const uchar*, kCorners>& centers, const std::array<int, kSamples>& pattern,
              const std::array<uchar*, kCorners>& descriptors) {
    const int* pair = pattern.data();
    for (int i = 0; i < kBriefBytes; ++i) {
        std::array<unsigned, kCorners> bits{};
#pragma GCC unroll 8
        for (int b = 0; b < CHAR_BIT; ++b, pair += 2) {
#pragma GCC unroll 4
            for (int k = 0; k < kCorners; ++k)
                bits[k] = bits[k] * 2 + bit(centers[k][pair[0]], centers[k][pair[1]]);
        }
        // Unrolled too: a loop that indexes the corners' bits would keep them in memory rather than in registers.
#pragma GCC unroll 4
        for (int k = 0; k < kCorners; ++k)
            descriptors[k][i] = static_cast<uchar>(bits[k]);
    }
}

// The keypoints by the row of the smoothed image that their centres lie on, each row in the order given. A page's
// keypoints come thinned at random, and their patches, taken in that order, would each be fetched from far out of
// the cache; row by row, the patches of one after the other overlap.
std::vector<int> byRow(const std::vector<cv::Point>& centers, int rows) {
    std::vector<int> starts(static_cast<std::size_t>(rows) + 1, 0);
    for (const cv::Point& center : centers)
        ++starts[center.y + 1];
    std::partial_sum(starts.begin(), starts.end(), starts.begin());
    std::vector<int> order(centers.size());
    for (int i = 0; i < static_cast<int>(centers.size()); ++i)
        order[starts[centers[i].y]++] = i;
    return order;
}

}  // namespace

cv::Mat1b lwcvBriefSmoothed(const cv::Mat& gray) {
    QV_ASSERT(! gray.empty() && gray.type() == CV_8UC1);
    return lwcvBlur(gray, {kSmoothingSide, kSmoothingSide});
}

cv::Mat lwcvBriefDescribe(const cv::Mat& gray, std::vector<cv::KeyPoint>& keypoints) {
    return lwcvBriefDescribeTurned(lwcvBriefSmoothed(gray), 0, keypoints);
}

// Only patches that lie wholly inside are described, so that no comparison sees the blur's border; and the mean of a
// window depends on its sum alone, so wherever it is compared the turned image smoothed is the smoothed image turned.
cv::Mat lwcvBriefDescribeTurned(const cv::Mat1b& smoothed, int quarters, std::vector<cv::KeyPoint>& keypoints) {
    QV_ASSERT(! smoothed.empty() && quarters >= 0 && quarters < 4);
    const cv::Size turned = lwcvTurnedSize(smoothed.size(), quarters);
    const cv::Matx23d back = lwcvQuarterTurn(turned, quartersBack(quarters));
    const cv::Rect describable(kReach, kReach, turned.width - 2 * kReach, turned.height - 2 * kReach);
    std::erase_if(keypoints, [&](const cv::KeyPoint& point) { return ! describable.contains(point.pt); });

    const auto pattern = samplingPattern(static_cast<int>(smoothed.step1()), quarters);
    cv::Mat1b descriptors(static_cast<int>(keypoints.size()), kBriefBytes);
    std::vector<cv::Point> centers(keypoints.size());
    for (std::size_t i = 0; i < keypoints.size(); ++i)
        centers[i] = mapped(back, cv::Point(keypoints[i].pt));
    const std::vector<int> order = byRow(centers, smoothed.rows);
    const auto centerOf = [&](int i) { return &smoothed(centers[i]); };
    std::size_t i = 0;
    for (; i + kTogether <= order.size(); i += kTogether) {
        std::array<const uchar*, kTogether> together{};
        std::array<uchar*, kTogether> rows{};
        for (std::size_t k = 0; k < kTogether; ++k) {
            together[k] = centerOf(order[i + k]);
            rows[k] = descriptors[order[i + k]];
        }
        describe<kTogether>(together, pattern, rows);
    }
    for (; i < order.size(); ++i)
        describe<1>({centerOf(order[i])}, pattern, {descriptors[order[i]]});
    return descriptors;
}
