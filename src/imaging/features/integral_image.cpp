#include "imaging/features/integral_image.h"

#include <immintrin.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "foundation/check.h"
#include "platform/vector_clones.h"

namespace {

// The darkest and the lightest of the pixels of `rows` in each column, in wide vectors.
LW_VECTOR_CLONES void spanOfColumns(const cv::Mat& rows, std::vector<uchar>& darkest, std::vector<uchar>& lightest) {
    const int width = rows.cols;
    uchar* __restrict dark = darkest.data();
    uchar* __restrict light = lightest.data();
    std::copy_n(rows.ptr(0), width, dark);
    std::copy_n(rows.ptr(0), width, light);
    for (int y = 1; y < rows.rows; ++y) {
        const uchar* __restrict pixels = rows.ptr(y);
        for (int x = 0; x < width; ++x) {
            dark[x] = std::min(dark[x], pixels[x]);
            light[x] = std::max(light[x], pixels[x]);
        }
    }
}

}  // namespace

LwcvIntegralImage::LwcvIntegralImage(const cv::Mat& gray)
    : size_(gray.size()),
      sums_(static_cast<std::size_t>(gray.rows + 1) * (gray.cols + 1)),
      darkest_((gray.rows + kTile - 1) / kTile, (gray.cols + kTile - 1) / kTile, UCHAR_MAX),
      lightest_(darkest_.size(), 0) {
    QV_ASSERT(! gray.empty() && gray.type() == CV_8UC1);
    const std::size_t stride = gray.cols + 1;
    for (int y = 0; y < gray.rows; ++y) {
        const uchar* pixels = gray.ptr(y);
        const std::uint32_t* above = &sums_[y * stride];
        std::uint32_t* sums = &sums_[(y + 1) * stride];
        std::uint32_t rowSum = 0;
        for (int x = 0; x < gray.cols; ++x) {
            rowSum += pixels[x];
            sums[x + 1] = above[x + 1] + rowSum;
        }
    }
    // Each tile's rows are first brought down to one by columns, then each tile's columns to one.
    std::vector<uchar> darkestOfColumns(gray.cols);
    std::vector<uchar> lightestOfColumns(gray.cols);
    for (int tileRow = 0; tileRow < darkest_.rows; ++tileRow) {
        const int top = tileRow * kTile;
        spanOfColumns(gray.rowRange(top, std::min(top + kTile, gray.rows)), darkestOfColumns, lightestOfColumns);
        uchar* darkest = darkest_[tileRow];
        uchar* lightest = lightest_[tileRow];
        for (int x = 0; x < gray.cols; ++x) {
            darkest[x / kTile] = std::min(darkest[x / kTile], darkestOfColumns[x]);
            lightest[x / kTile] = std::max(lightest[x / kTile], lightestOfColumns[x]);
        }
    }
}

float LwcvIntegralImage::meanAround(cv::Point2f center, int side) const {
    const float reach = static_cast<float>(side - 1) / 2;
    const float left = std::clamp(center.x - reach, 0.0F, static_cast<float>(size_.width - side - 1));
    const float top = std::clamp(center.y - reach, 0.0F, static_cast<float>(size_.height - side - 1));
    const int x = static_cast<int>(left);
    const int y = static_cast<int>(top);
    const auto alongRow = [&, share = left - static_cast<float>(x)](int boxTop) {
        const std::uint32_t* upper = row(boxTop) + x;
        const std::uint32_t* lower = row(boxTop + side) + x;
        const auto box = [&](int i) {
            return static_cast<float>(static_cast<int>(lower[i + side] - lower[i] - upper[i + side] + upper[i]));
        };
        return box(0) + share * (box(1) - box(0));
    };
    const float first = alongRow(y);
    return (first + (top - static_cast<float>(y)) * (alongRow(y + 1) - first)) / static_cast<float>(side * side);
}

namespace {

constexpr int kLanes = 8;

// The entries at `places` + `offset` and the ones a column on, side by side: the first four places' pairs in `low`,
// the last four's in `high`. A gather of pairs loads half as many lanes as two gathers of entries would.
struct EntryPairs {
    __m256i low;
    __m256i high;

    [[gnu::target("avx2")]] EntryPairs(const int* table, __m256i places, int offset) {
        const __m256i at = _mm256_add_epi32(places, _mm256_set1_epi32(offset));
        const auto* pairs = reinterpret_cast<const long long*>(table);
        low = _mm256_i32gather_epi64(pairs, _mm256_castsi256_si128(at), sizeof(int));
        high = _mm256_i32gather_epi64(pairs, _mm256_extracti128_si256(at, 1), sizeof(int));
    }
};

[[gnu::target("avx2")]] __m256i boxSums(const __m256i& lowerRight, const __m256i& lowerLeft, const __m256i& upperRight,
                                        const __m256i& upperLeft) {
    return _mm256_add_epi32(_mm256_sub_epi32(_mm256_sub_epi32(lowerRight, lowerLeft), upperRight), upperLeft);
}

// A shuffle of two vectors of pairs takes the places in the order 0 1 4 5, 2 3 6 7; this puts them right.
[[gnu::target("avx2")]] __m256 inOrder(__m256 shuffled) {
    return _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(shuffled), _MM_SHUFFLE(3, 1, 2, 0)));
}

// Along a row of boxes: the sum of the box of `side` whose top-left corner is `places` and of the one a column on,
// mixed by `share` of the second.
[[gnu::target("avx2")]] __m256 alongRow(const int* table, __m256i places, __m256 share, int side, int stride) {
    const int below = side * stride;
    const EntryPairs lowerRight(table, places, below + side);
    const EntryPairs lowerLeft(table, places, below);
    const EntryPairs upperRight(table, places, side);
    const EntryPairs upperLeft(table, places, 0);
    const __m256 low = _mm256_cvtepi32_ps(boxSums(lowerRight.low, lowerLeft.low, upperRight.low, upperLeft.low));
    const __m256 high = _mm256_cvtepi32_ps(boxSums(lowerRight.high, lowerLeft.high, upperRight.high, upperLeft.high));
    const __m256 first = inOrder(_mm256_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0)));
    const __m256 second = inOrder(_mm256_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1)));
    return _mm256_add_ps(first, _mm256_mul_ps(share, _mm256_sub_ps(second, first)));
}

// As meanAround: the same steps on eight centres, each entry of the integral image gathered.
[[gnu::target("avx2")]] void meansAroundWide(const std::uint32_t* sums, cv::Size size, const float* xs, const float* ys,
                                             int count, int side, float* means) {
    const int stride = size.width + 1;
    const auto* table = reinterpret_cast<const int*>(sums);
    const __m256 reach = _mm256_set1_ps(static_cast<float>(side - 1) / 2);
    const __m256 zero = _mm256_setzero_ps();
    const __m256 mostLeft = _mm256_set1_ps(static_cast<float>(size.width - side - 1));
    const __m256 mostTop = _mm256_set1_ps(static_cast<float>(size.height - side - 1));
    const __m256 area = _mm256_set1_ps(static_cast<float>(side * side));
    for (int i = 0; i + kLanes <= count; i += kLanes) {
        // std::clamp(v, lo, hi) is lo below lo and hi above hi; max and min give the same, signed zeros too.
        const __m256 left = _mm256_max_ps(zero, _mm256_min_ps(_mm256_sub_ps(_mm256_loadu_ps(xs + i), reach), mostLeft));
        const __m256 top = _mm256_max_ps(zero, _mm256_min_ps(_mm256_sub_ps(_mm256_loadu_ps(ys + i), reach), mostTop));
        const __m256i x = _mm256_cvttps_epi32(left);
        const __m256i y = _mm256_cvttps_epi32(top);
        const __m256 across = _mm256_sub_ps(left, _mm256_cvtepi32_ps(x));
        const __m256 down = _mm256_sub_ps(top, _mm256_cvtepi32_ps(y));
        const __m256i places = _mm256_add_epi32(_mm256_mullo_epi32(y, _mm256_set1_epi32(stride)), x);
        const __m256 first = alongRow(table, places, across, side, stride);
        const __m256 second =
            alongRow(table, _mm256_add_epi32(places, _mm256_set1_epi32(stride)), across, side, stride);
        _mm256_storeu_ps(means + i,
                         _mm256_div_ps(_mm256_add_ps(first, _mm256_mul_ps(down, _mm256_sub_ps(second, first))), area));
    }
}

}  // namespace

void LwcvIntegralImage::meansAround(const float* xs, const float* ys, int count, int side, float* means) const {
    int done = 0;
    if (lwHasWideVectors()) {
        meansAroundWide(sums_.data(), size_, xs, ys, count, side, means);
        done = count / kLanes * kLanes;
    }
    for (int i = done; i < count; ++i)
        means[i] = meanAround({xs[i], ys[i]}, side);
}
