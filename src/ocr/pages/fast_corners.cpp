#include "ocr/pages/fast_corners.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "foundation/check.h"
#include "platform/vector_clones.h"

namespace {

// Pixels. A corner is tested on the circle of this radius around it, so none lies closer to an edge.
constexpr int kRadius = 3;
constexpr float kKeypointSize = 2 * kRadius + 1;
constexpr int kCircle = 16;

constexpr int kMaxLevel = 255;

struct Offset {
    int x;
    int y;
};

// Around the circle, so that neighbouring points have neighbouring indices. Which point comes first and which way
// round the circle goes changes no arc.
constexpr std::array<Offset, kCircle> kCirclePoints{{{0, -3},
                                                     {1, -3},
                                                     {2, -2},
                                                     {3, -1},
                                                     {3, 0},
                                                     {3, 1},
                                                     {2, 2},
                                                     {1, 3},
                                                     {0, 3},
                                                     {-1, 3},
                                                     {-2, 2},
                                                     {-3, 1},
                                                     {-3, 0},
                                                     {-3, -1},
                                                     {-2, -2},
                                                     {-1, -3}}};

using Circle = std::array<std::ptrdiff_t, kCircle>;

Circle circleOffsets(std::size_t step) {
    Circle offsets{};
    for (int k = 0; k < kCircle; ++k)
        offsets[k] = kCirclePoints[k].y * static_cast<std::ptrdiff_t>(step) + kCirclePoints[k].x;
    return offsets;
}

// A block of a row, one pixel a lane: as many as the processor's vectors hold, since every lane costs the same.
using NarrowLanes = uchar __attribute__((vector_size(16)));
using WideLanes = uchar __attribute__((vector_size(32)));

// Wide lanes are only ever handled within the function made for the processors that have them, into which all of
// the functions below are inlined; so none hands them over in a call, which is what the compiler warns of.
#pragma GCC diagnostic ignored "-Wpsabi"

template <typename Lanes>
constexpr int kBlock = sizeof(Lanes);

template <typename Lanes>
using LanesOnCircle = std::array<Lanes, kCircle>;

template <typename Lanes>
Lanes loaded(const uchar* pixels) {
    Lanes lanes;
    std::memcpy(&lanes, pixels, sizeof lanes);
    return lanes;
}

struct Least {
    template <typename Lanes>
    Lanes operator()(const Lanes& a, const Lanes& b) const {
        return a < b ? a : b;
    }
};

struct Most {
    template <typename Lanes>
    Lanes operator()(const Lanes& a, const Lanes& b) const {
        return a > b ? a : b;
    }
};

constexpr Least least;
constexpr Most most;

template <typename Lanes>
bool anySet(const Lanes& lanes) {
    std::array<std::uint64_t, sizeof(Lanes) / sizeof(std::uint64_t)> words{};
    std::memcpy(words.data(), &lanes, sizeof lanes);
    return std::ranges::any_of(words, [](std::uint64_t word) { return word != 0; });
}

// Over each arc of 9 points: `along` over runs of 2, 4, 8 and one more; then `across` the 16 arcs. With least along
// and most across, it is the level that some arc stays above throughout; the other way round, the one that some arc
// stays below.
template <typename Lanes, typename Along, typename Across>
Lanes bestArc(const LanesOnCircle<Lanes>& points, Along along, Across across) {
    constexpr int kLast = kCircle - 1;
    LanesOnCircle<Lanes> pairs;
    LanesOnCircle<Lanes> fours;
#pragma GCC unroll 16
    for (int k = 0; k < kCircle; ++k)
        pairs[k] = along(points[k], points[(k + 1) & kLast]);
#pragma GCC unroll 16
    for (int k = 0; k < kCircle; ++k)
        fours[k] = along(pairs[k], pairs[(k + 2) & kLast]);
    Lanes best = along(along(fours[0], fours[4]), points[8]);
#pragma GCC unroll 16
    for (int k = 1; k < kCircle; ++k)
        best = across(best, along(along(fours[k], fours[(k + 4) & kLast]), points[(k + 8) & kLast]));
    return best;
}

// A corner needs an arc of 9 all brighter than the centre by more than `threshold`, or all darker. Any such arc
// holds two neighbouring points of the four a quarter of the circle apart, so the block is left alone where none
// of its pixels has such a pair.
template <typename Lanes>
bool mayHoldCorner(const uchar* centres, const Circle& circle, const Lanes& threshold) {
    constexpr int kQuarters = 4;
    constexpr int kQuarter = kCircle / kQuarters;
    const Lanes c = loaded<Lanes>(centres);
    const Lanes bright = least(c, ~threshold) + threshold;
    const Lanes dark = most(c, threshold) - threshold;
    std::array<Lanes, kQuarters> p{};
    for (int i = 0; i < kQuarters; ++i)
        p[i] = loaded<Lanes>(centres + circle[i * kQuarter]);
    const Lanes above = most(most(least(p[0], p[1]), least(p[1], p[2])), most(least(p[2], p[3]), least(p[3], p[0])));
    const Lanes below = least(least(most(p[0], p[1]), most(p[1], p[2])), least(most(p[2], p[3]), most(p[3], p[0])));
    return anySet(reinterpret_cast<Lanes>(above > bright) | reinterpret_cast<Lanes>(below < dark));
}

// FAST's score: the largest threshold at which the pixel would still be a corner, which is one less than how far
// its best arc lies above or below it. 0 where it is none, which no neighbour's score can beat.
template <typename Lanes>
void scoreBlock(const uchar* centres, const Circle& circle, const Lanes& threshold, uchar* scores) {
    LanesOnCircle<Lanes> points;
    for (int k = 0; k < kCircle; ++k)
        points[k] = loaded<Lanes>(centres + circle[k]);
    const Lanes above = bestArc(points, least, most);
    const Lanes below = bestArc(points, most, least);
    const Lanes c = loaded<Lanes>(centres);
    const Lanes beyond = most(most(above, c) - c, c - least(below, c));
    const Lanes score = (beyond - 1) & reinterpret_cast<Lanes>(beyond > threshold);
    std::memcpy(scores, &score, sizeof score);
}

// The blocks of a row that can hold corners, the last overlapping the one before where the row is not a whole number
// of blocks; a block done twice comes out alike.
template <typename Lanes, typename Take>
void forEachBlock(int cols, Take take) {
    const int lastStart = cols - kRadius - kBlock<Lanes>;
    for (int start = kRadius;; start = std::min(start + kBlock<Lanes>, lastStart)) {
        take(start);
        if (start == lastStart)
            break;
    }
}

template <typename Lanes>
void scoreRow(const cv::Mat& gray, int y, const Circle& circle, const Lanes& threshold, uchar* scores) {
    std::fill_n(scores, gray.cols, 0);
    const uchar* row = gray.ptr<uchar>(y);
    forEachBlock<Lanes>(gray.cols, [&](int start) {
        if (mayHoldCorner(row + start, circle, threshold))
            scoreBlock(row + start, circle, threshold, scores + start);
    });
}

// Those of the row that score higher than all eight neighbours; the first and last rows and columns that can hold a
// corner have neighbours that score 0.
template <typename Lanes>
void keepStrongest(const uchar* above, const uchar* scores, const uchar* below, int cols, uchar* kept) {
    forEachBlock<Lanes>(cols, [&](int x) {
        Lanes rival = most(loaded<Lanes>(scores + x - 1), loaded<Lanes>(scores + x + 1));
        for (const uchar* row : {above, below})
            rival =
                most(rival, most(most(loaded<Lanes>(row + x - 1), loaded<Lanes>(row + x)), loaded<Lanes>(row + x + 1)));
        const Lanes score = loaded<Lanes>(scores + x);
        const Lanes strongest = score & reinterpret_cast<Lanes>(score > rival);
        std::memcpy(kept + x, &strongest, sizeof strongest);
    });
}

// A block at a time, since few are kept and most blocks keep none, then eight pixels at a time. The row is a whole
// number of blocks long, and what lies beyond its columns is never kept.
template <typename Lanes>
void addKept(const uchar* kept, int cols, int y, std::vector<cv::KeyPoint>& corners) {
    constexpr int kWord = sizeof(std::uint64_t);
    for (int block = 0; block < cols; block += kBlock<Lanes>) {
        if (! anySet(loaded<Lanes>(kept + block)))
            continue;
        for (int x = block; x < block + kBlock<Lanes>; x += kWord) {
            std::uint64_t word = 0;
            std::memcpy(&word, kept + x, kWord);
            for (int i = 0; word != 0; ++i, word >>= CHAR_BIT) {
                if (const uchar score = word & kMaxLevel)
                    corners.emplace_back(static_cast<float>(x + i), static_cast<float>(y), kKeypointSize, -1.0F,
                                         static_cast<float>(score));
            }
        }
    }
}

template <typename Lanes>
std::vector<cv::KeyPoint> cornersIn(const cv::Mat& gray, int threshold) {
    const Circle circle = circleOffsets(gray.step);
    const Lanes wideThreshold = Lanes{} + static_cast<uchar>(threshold);
    const int width = (gray.cols + kBlock<Lanes> - 1) / kBlock<Lanes> * kBlock<Lanes>;
    // The scores of three rows in turn, and what the middle one keeps.
    std::vector<uchar> store(4 * static_cast<std::size_t>(width), 0);
    std::array<uchar*, 3> rows{store.data(), store.data() + width, store.data() + 2 * width};
    uchar* kept = store.data() + 3 * width;
    std::vector<cv::KeyPoint> corners;
    for (int y = kRadius; y < gray.rows - kRadius; ++y) {
        scoreRow<Lanes>(gray, y, circle, wideThreshold, rows[2]);
        if (y > kRadius) {
            keepStrongest<Lanes>(rows[0], rows[1], rows[2], gray.cols, kept);
            addKept<Lanes>(kept, gray.cols, y - 1, corners);
        }
        std::rotate(rows.begin(), rows.begin() + 1, rows.end());
    }
    if (gray.rows > 2 * kRadius) {
        std::fill_n(rows[2], gray.cols, 0);
        keepStrongest<Lanes>(rows[0], rows[1], rows[2], gray.cols, kept);
        addKept<Lanes>(kept, gray.cols, gray.rows - kRadius - 1, corners);
    }
    return corners;
}

// Every lane gives the same corner whatever the width, so the processor's widest vectors decide it.
[[gnu::target("avx2"), gnu::flatten]] std::vector<cv::KeyPoint> cornersInWideLanes(const cv::Mat& gray, int threshold) {
    return cornersIn<WideLanes>(gray, threshold);
}

}  // namespace

std::vector<cv::KeyPoint> qvFastCorners(const cv::Mat& gray, int threshold) {
    QV_ASSERT(gray.type() == CV_8UC1 && gray.cols >= kBlock<WideLanes> + 2 * kRadius && threshold >= 0 &&
              threshold < kMaxLevel);
    return lwHasWideVectors() ? cornersInWideLanes(gray, threshold) : cornersIn<NarrowLanes>(gray, threshold);
}
