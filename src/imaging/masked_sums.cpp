#include "imaging/masked_sums.h"

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <numeric>

#include "foundation/check.h"
#include "platform/vector_clones.h"

namespace {

// Levels that a sum of 32 bits holds the squares of.
constexpr int kLevelsBeforeOverflow = INT32_MAX / (UCHAR_MAX * UCHAR_MAX);

LW_VECTOR_CLONES LwcvMaskedSums narrowSums(const cv::Mat& image, const cv::Mat& other, const cv::Mat1b& mask,
                                           uchar floor) {
    LwcvMaskedSums sums;
    for (int y = 0; y < image.rows; ++y) {
        const uchar* levels = image.ptr<uchar>(y);
        const uchar* others = other.ptr<uchar>(y);
        const uchar* masks = mask[y];
        for (int first = 0; first < image.cols; first += kLevelsBeforeOverflow) {
            const int end = std::min(image.cols, first + kLevelsBeforeOverflow);
            int partSum = 0;
            int partSquares = 0;
            int partProducts = 0;
            for (int x = first; x < end; ++x) {
                const int v = std::max(levels[x], floor) & masks[x];
                partSum += v;
                partSquares += v * v;
                partProducts += v * others[x];
            }
            sums.levels += partSum;
            sums.squares += partSquares;
            sums.products += partProducts;
        }
    }
    return sums;
}

// Sixteen levels at a time: as 16-bit numbers their products are summed in pairs by one instruction. A lane of 32
// bits gains at most 2 * 255 * 255 a step, so its sums move to 64 bits before they could overflow. A row's last
// levels are read with the sixteen that end it, those that the steps before have summed masked out.
constexpr int kWideStep = 16;
constexpr int kStepsBeforeOverflow = INT32_MAX / (2 * UCHAR_MAX * UCHAR_MAX);

class WideSums {
public:
    [[gnu::target("avx2")]] explicit WideSums(uchar floor) : floors_(_mm_set1_epi8(static_cast<char>(floor))) {}

    // The sixteen levels from `levels` on, but for those that `keep` masks out.
    [[gnu::target("avx2")]] void add(const uchar* levels, const uchar* others, const uchar* masks, __m128i keep) {
        const __m128i kept = _mm_and_si128(_mm_and_si128(_mm_max_epu8(load(levels), floors_), load(masks)), keep);
        levels_ = _mm_add_epi64(levels_, _mm_sad_epu8(kept, _mm_setzero_si128()));
        const __m256i v = _mm256_cvtepu8_epi16(kept);
        squares_ = _mm256_add_epi32(squares_, _mm256_madd_epi16(v, v));
        products_ = _mm256_add_epi32(products_, _mm256_madd_epi16(v, _mm256_cvtepu8_epi16(load(others))));
        if (++steps_ == kStepsBeforeOverflow)
            flush();
    }

    [[gnu::target("avx2")]] LwcvMaskedSums total() {
        flush();
        return sums_;
    }

private:
    [[gnu::target("avx2")]] static __m128i load(const uchar* p) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    }

    [[gnu::target("avx2")]] static std::int64_t sumOfLanes(__m256i lanes) {
        alignas(__m256i) std::array<std::int32_t, sizeof(__m256i) / sizeof(std::int32_t)> values{};
        _mm256_store_si256(reinterpret_cast<__m256i*>(values.data()), lanes);
        return std::accumulate(values.begin(), values.end(), std::int64_t{0});
    }

    [[gnu::target("avx2")]] void flush() {
        sums_.levels += _mm_cvtsi128_si64(levels_) + _mm_extract_epi64(levels_, 1);
        sums_.squares += sumOfLanes(squares_);
        sums_.products += sumOfLanes(products_);
        levels_ = _mm_setzero_si128();
        squares_ = products_ = _mm256_setzero_si256();
        steps_ = 0;
    }

    __m128i floors_;
    __m128i levels_ = _mm_setzero_si128();  // two sums of 64 bits
    __m256i squares_ = _mm256_setzero_si256();
    __m256i products_ = _mm256_setzero_si256();
    int steps_ = 0;
    LwcvMaskedSums sums_;
};

[[gnu::target("avx2")]] LwcvMaskedSums wideSums(const cv::Mat& image, const cv::Mat& other, const cv::Mat1b& mask,
                                                uchar floor) {
    const int last = image.cols - kWideStep;
    const int wholeSteps = image.cols / kWideStep * kWideStep;
    alignas(__m128i) std::array<uchar, kWideStep> unsummed{};
    for (int k = 0; k < kWideStep; ++k)
        unsummed[k] = last + k >= wholeSteps ? UCHAR_MAX : 0;
    const __m128i every = _mm_set1_epi8(static_cast<char>(UCHAR_MAX));
    const __m128i tail = _mm_load_si128(reinterpret_cast<const __m128i*>(unsummed.data()));
    WideSums sums(floor);
    for (int y = 0; y < image.rows; ++y) {
        const uchar* levels = image.ptr<uchar>(y);
        const uchar* others = other.ptr<uchar>(y);
        const uchar* masks = mask[y];
        for (int x = 0; x < wholeSteps; x += kWideStep)
            sums.add(levels + x, others + x, masks + x, every);
        if (wholeSteps < image.cols)
            sums.add(levels + last, others + last, masks + last, tail);
    }
    return sums.total();
}

}  // namespace

LwcvMaskedSums lwcvMaskedSums(const cv::Mat& image, const cv::Mat& other, const cv::Mat1b& mask, uchar floor) {
    QV_ASSERT(image.type() == CV_8UC1 && other.type() == CV_8UC1);
    QV_ASSERT(image.size() == other.size() && image.size() == mask.size());
    return lwHasWideVectors() && image.cols >= kWideStep ? wideSums(image, other, mask, floor)
                                                         : narrowSums(image, other, mask, floor);
}
