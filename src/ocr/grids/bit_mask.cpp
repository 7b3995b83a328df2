#include "ocr/grids/bit_mask.h"

#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <span>
#include <utility>

#include "foundation/check.h"
#include "platform/vector_clones.h"

namespace {

using Word = std::uint64_t;

constexpr int kWordBits = 64;
constexpr int kSpareRows = QvBitMask::kMaxLength / 2;
constexpr Word kAllSet = ~Word{0};

// Eight pixels are packed at a time: each keeps the bit of its own place, and a product adds them up in the top byte.
static_assert(std::endian::native == std::endian::little);
constexpr Word kOwnBits = 0x8040201008040201;
constexpr Word kEveryByte = 0x0101010101010101;

int groupsIn(int pixels) {
    return (pixels + CHAR_BIT - 1) / CHAR_BIT;
}

constexpr int kMaxReach = QvBitMask::kMaxLength / 2;

// A dilation joins the pixels under the element, an erosion keeps what they have in common.
enum class Joining { Union, Intersection };

template <Joining kJoining>
Word joined(Word a, Word b) {
    return kJoining == Joining::Union ? a | b : a & b;
}

// Each word of `to` becomes the join of the pixels of `from` that lie within kReach pixels of its own along the axis,
// in one pass over the mask for all of the distances.
template <Joining kJoining, int kReach>
void spreadAlongX(const Word* from, Word* __restrict to, std::size_t first, std::size_t end) {
    for (std::size_t i = first; i < end; ++i) {
        Word spread = from[i];
        for (int distance = 1; distance <= kReach; ++distance) {
            const int rest = kWordBits - distance;
            const Word before = from[i] << distance | from[i - 1] >> rest;
            const Word after = from[i] >> distance | from[i + 1] << rest;
            spread = joined<kJoining>(spread, joined<kJoining>(before, after));
        }
        to[i] = spread;
    }
}

template <Joining kJoining, int kReach>
void spreadAlongY(const Word* from, Word* __restrict to, std::size_t first, std::size_t end, std::size_t stride) {
    for (std::size_t i = first; i < end; ++i) {
        Word spread = from[i];
        for (int distance = 1; distance <= kReach; ++distance)
            spread =
                joined<kJoining>(spread, joined<kJoining>(from[i - distance * stride], from[i + distance * stride]));
        to[i] = spread;
    }
}

// The reach as a constant of the loops, for every reach up to kMaxReach.
template <Joining kJoining, int kReach = 1>
void spreadBy(int reach, QvAxis axis, const Word* from, Word* to, std::size_t first, std::size_t end,
              std::size_t stride) {
    if constexpr (kReach <= kMaxReach) {
        if (reach != kReach)
            spreadBy<kJoining, kReach + 1>(reach, axis, from, to, first, end, stride);
        else if (axis == QvAxis::X)
            spreadAlongX<kJoining, kReach>(from, to, first, end);
        else
            spreadAlongY<kJoining, kReach>(from, to, first, end, stride);
    }
}

uchar packedGroup(Word group) {
    return static_cast<uchar>((group & kOwnBits) * kEveryByte >> (kWordBits - CHAR_BIT));
}

// Where the processor has 32-byte vectors, a row is packed thirty-two pixels at a time, as the words above do eight: a
// pixel whose own bit is set becomes a set bit. The fewer than thirty-two pixels left of the row are the words'; each
// returns how many pixels it did.
constexpr int kWidePixels = 32;

[[gnu::target("avx2")]] int packWide(const uchar* pixels, int width, uchar* packed) {
    const __m256i own = _mm256_set1_epi64x(static_cast<long long>(kOwnBits));
    int x = 0;
    for (; x + kWidePixels <= width; x += kWidePixels) {
        const __m256i group = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + x));
        const __m256i unset = _mm256_cmpeq_epi8(_mm256_and_si256(group, own), _mm256_setzero_si256());
        const auto bits = ~static_cast<std::uint32_t>(_mm256_movemask_epi8(unset));
        std::memcpy(packed + x / CHAR_BIT, &bits, sizeof bits);
    }
    return x;
}

// The reverse: each pixel is its own bit where that is set, and 0 elsewhere.
[[gnu::target("avx2")]] int unpackWide(const uchar* packed, int width, uchar* pixels) {
    const __m256i own = _mm256_set1_epi64x(static_cast<long long>(kOwnBits));
    // Each pixel's byte of the packed four, within each half of the register.
    const __m256i ofPixel = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 3,
                                             3, 3, 3, 3, 3, 3, 3);
    int x = 0;
    for (; x + kWidePixels <= width; x += kWidePixels) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, packed + x / CHAR_BIT, sizeof bits);
        const __m256i spread = _mm256_shuffle_epi8(_mm256_set1_epi32(static_cast<int>(bits)), ofPixel);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixels + x), _mm256_and_si256(spread, own));
    }
    return x;
}

// A stretch of set pixels within a row, and the shape that it belongs to: runs are numbered in the order of a raster
// scan, and each points to an earlier run of its shape, or to itself when it is the shape's first.
struct Run {
    int y;
    int begin;
    int end;  // just past the last pixel
    int shape;
};

// Appends the runs of a row of `width` pixels.
void appendRuns(const Word* row, int width, int y, std::vector<Run>& runs) {
    const int words = (width + kWordBits - 1) / kWordBits;
    bool inRun = false;
    int begin = 0;
    for (int w = 0; w < words; ++w) {
        const int left = width - w * kWordBits;
        const Word bits = left < kWordBits ? row[w] & ~(kAllSet << left) : row[w];
        // The next pixel that ends the run or starts one, until the word has none.
        for (int at = 0; at < kWordBits;) {
            const Word ahead = (inRun ? ~bits : bits) >> at;
            if (ahead == 0)
                break;
            at += std::countr_zero(ahead);
            if (inRun)
                runs.push_back({y, begin, w * kWordBits + at, static_cast<int>(runs.size())});
            else
                begin = w * kWordBits + at;
            inRun = ! inRun;
        }
    }
    if (inRun)
        runs.push_back({y, begin, width, static_cast<int>(runs.size())});
}

int shapeOf(std::vector<Run>& runs, int run) {
    int first = run;
    while (runs[first].shape != first)
        first = runs[first].shape;
    while (runs[run].shape != first)
        run = std::exchange(runs[run].shape, first);
    return first;
}

// Each shape is known by its earliest run.
void join(std::vector<Run>& runs, int a, int b) {
    const int shapeA = shapeOf(runs, a);
    const int shapeB = shapeOf(runs, b);
    runs[std::max(shapeA, shapeB)].shape = std::min(shapeA, shapeB);
}

// Joins the runs of a row to those of the row above that touch them, also at a corner.
void joinToRowAbove(std::vector<Run>& runs, int above, int row, int end) {
    for (int run = row; run < end; ++run) {
        while (above < row && runs[above].end < runs[run].begin)
            ++above;
        for (int touching = above; touching < row && runs[touching].begin <= runs[run].end; ++touching)
            join(runs, run, touching);
    }
}

}  // namespace

QvBitMask::QvBitMask(const cv::Mat1b& mask) : QvBitMask(mask.size()) {
    for (int y = 0; y < size_.height; ++y)
        setRow(y, mask[y]);
}

QvBitMask::QvBitMask(cv::Size size)
    : size_(size), stride_(size_.width / kWordBits + 2), words_(startOf(size_.height + kSpareRows)) {}

void QvBitMask::setRow(int y, const uchar* pixels) {
    auto* packed = reinterpret_cast<uchar*>(&words_[startOf(y)]);
    const int width = size_.width;
    const int widePixels = lwHasWideVectors() ? packWide(pixels, width, packed) : 0;
    // Whole groups first, so that the compiler knows the size of each copy.
    const int wholeGroups = width / CHAR_BIT;
    for (int g = widePixels / CHAR_BIT; g < wholeGroups; ++g) {
        Word group = 0;
        std::memcpy(&group, pixels + g * CHAR_BIT, sizeof group);
        packed[g] = packedGroup(group);
    }
    // Pixels beyond the row pack as unset ones.
    if (const int rest = width % CHAR_BIT; rest > 0) {
        Word group = 0;
        std::memcpy(&group, pixels + wholeGroups * CHAR_BIT, rest);
        packed[wholeGroups] = packedGroup(group);
    }
}

cv::Mat1b QvBitMask::pixels() const {
    cv::Mat1b mask(size_);
    std::vector<Word> groups(groupsIn(size_.width));
    for (int y = 0; y < size_.height; ++y) {
        const auto* packed = reinterpret_cast<const uchar*>(&words_[startOf(y)]);
        const int widePixels = lwHasWideVectors() ? unpackWide(packed, size_.width, mask[y]) : 0;
        const int rest = size_.width - widePixels;
        if (rest == 0)
            continue;
        packed += widePixels / CHAR_BIT;
        for (Word& group : std::span(groups.data(), groupsIn(rest)))
            group = *packed++ * kEveryByte & kOwnBits;
        std::memcpy(mask[y] + widePixels, groups.data(), rest);
    }
    return mask;
}

LW_VECTOR_CLONES void QvBitMask::spread(QvAxis axis, int length, bool erodes) {
    QV_ASSERT(length % 2 == 1 && length <= kMaxLength);
    if (length == 1)
        return;
    // The mask before the spread takes the place of one kept for the thread, so that a chain of operations copies
    // and allocates no whole mask. What it leaves outside the image is filled anew before the next spread.
    thread_local std::valarray<Word> before;
    if (before.size() != words_.size())
        before.resize(words_.size());
    std::swap(before, words_);
    const std::size_t first = startOf(0);
    const std::size_t end = startOf(size_.height);
    if (erodes)
        spreadBy<Joining::Intersection>(length / 2, axis, &before[0], &words_[0], first, end, stride_);
    else
        spreadBy<Joining::Union>(length / 2, axis, &before[0], &words_[0], first, end, stride_);
}

void QvBitMask::dilate(QvAxis axis, int length) {
    fillOutside(0);
    spread(axis, length, false);
}

// A blank outside is unset; one that is ignored is set, so that it takes nothing away.
void QvBitMask::erode(QvAxis axis, int length, QvOutside outside) {
    fillOutside(outside == QvOutside::Blank ? 0 : kAllSet);
    spread(axis, length, true);
}

void QvBitMask::open(QvAxis axis, int length, QvOutside outside) {
    erode(axis, length, outside);
    dilate(axis, length);
}

void QvBitMask::close(QvAxis axis, int length) {
    dilate(axis, length);
    erode(axis, length, QvOutside::Ignored);
}

void QvBitMask::fillOutside(Word bits) {
    const Word beyond = kAllSet << size_.width % kWordBits;
    std::fill(begin(words_), begin(words_) + startOf(0), bits);
    std::fill(begin(words_) + startOf(size_.height), end(words_), bits);
    for (int y = 0; y < size_.height; ++y) {
        Word* last = &words_[startOf(y) + size_.width / kWordBits];
        last[0] = (last[0] & ~beyond) | (bits & beyond);
        last[1] = bits;
    }
}

std::size_t QvBitMask::startOf(int y) const {
    return (y + kSpareRows) * stride_;
}

std::vector<cv::Rect> QvBitMask::shapeBounds() const {
    std::vector<Run> runs;
    int above = 0;
    for (int y = 0; y < size_.height; ++y) {
        const auto row = static_cast<int>(runs.size());
        appendRuns(&words_[startOf(y)], size_.width, y, runs);
        joinToRowAbove(runs, above, row, static_cast<int>(runs.size()));
        above = row;
    }
    std::vector<cv::Rect> bounds(runs.size());
    for (int run = 0; run < static_cast<int>(runs.size()); ++run) {
        const Run& pixels = runs[run];
        const cv::Rect own(pixels.begin, pixels.y, pixels.end - pixels.begin, 1);
        cv::Rect& shape = bounds[shapeOf(runs, run)];
        shape = shape.empty() ? own : shape | own;
    }
    // OpenCV's scan meets an outline at the first pixel of its shape, and lists the outlines last met first.
    std::vector<cv::Rect> shapes;
    for (int run = static_cast<int>(runs.size()) - 1; run >= 0; --run) {
        if (runs[run].shape == run)
            shapes.push_back(bounds[run]);
    }
    return shapes;
}
