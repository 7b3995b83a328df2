#include "imaging/window_sums.h"

#include <emmintrin.h>
#include <opencv2/core.hpp>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "foundation/check.h"
#include "imaging/image_helpers.h"
#include "platform/vector_clones.h"

namespace {

// Rows are summed in whole groups of this many, which spares the vectorised loops their slow ends.
constexpr int kGroup = 16;

// Up to eight columns to a pass, since storing the sums costs more than adding to them; with more, the compiler no
// longer vectorises a pass. The first pass stores its sums instead of adding them to zeros.
constexpr int kColumnsAPass = 8;

template <int kColumns, typename Sum>
void addColumns(const Sum* columns, Sum* __restrict sums, int places, bool first) {
    for (int x = 0; x < places; ++x) {
        Sum sum = columns[x];
        for (int k = 1; k < kColumns; ++k)
            sum += columns[x + k];
        sums[x] = first ? sum : sums[x] + sum;
    }
}

// `count` columns, no more than a pass takes, in one pass of a width that the compiler knows.
template <int kMost, typename Sum>
void addFewColumns(int count, const Sum* columns, Sum* __restrict sums, int places, bool first) {
    if constexpr (kMost > 0) {
        if (count == kMost)
            addColumns<kMost>(columns, sums, places, first);
        else
            addFewColumns<kMost - 1>(count, columns, sums, places, first);
    }
}

// The passes share the columns out evenly: a window of nine takes five and four, not eight and a pass for one.
template <typename Sum>
void sumAcross(const Sum* columns, int width, Sum* __restrict sums, int places) {
    const int passes = (width + kColumnsAPass - 1) / kColumnsAPass;
    for (int pass = 0; pass < passes; ++pass) {
        const int count = (width + passes - pass - 1) / (passes - pass);
        addFewColumns<kColumnsAPass>(count, columns, sums, places, pass == 0);
        columns += count;
        width -= count;
    }
}

// Across a wide window, 16-bit sums are differences of running totals, which wrap around alike, so that a sum that
// fits 16 bits comes out exact. The totals are made eight at a time, each vector adding itself shifted by one, two and
// four places, and then the last total before it.
constexpr int kRunningFrom = 12;  // columns
constexpr int kTotalsAStep = sizeof(__m128i) / sizeof(ushort);

// totals[i] is the sum of the first i columns, for all i up to `count` and for a few beyond.
void runningTotals(const ushort* columns, int count, ushort* __restrict totals) {
    totals[0] = 0;
    __m128i before = _mm_setzero_si128();
    for (int i = 0; i < count; i += kTotalsAStep) {
        __m128i sums = _mm_loadu_si128(reinterpret_cast<const __m128i*>(columns + i));
        sums = _mm_add_epi16(sums, _mm_slli_si128(sums, sizeof(ushort)));
        sums = _mm_add_epi16(sums, _mm_slli_si128(sums, 2 * sizeof(ushort)));
        sums = _mm_add_epi16(sums, _mm_slli_si128(sums, 4 * sizeof(ushort)));
        sums = _mm_add_epi16(sums, before);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(totals + i + 1), sums);
        // The last lane's total in every lane.
        before = _mm_shuffle_epi32(_mm_shufflehi_epi16(sums, 0xFF), 0xFF);
    }
}

void sumAcrossByTotals(const ushort* columns, int width, ushort* __restrict sums, int places,
                       ushort* __restrict totals) {
    runningTotals(columns, places + width - 1, totals);
    for (int x = 0; x < places; ++x)
        sums[x] = static_cast<ushort>(totals[x + width] - totals[x]);
}

// The rows of an image, as they are or as cv::copyMakeBorder widens them by `reach` on each side, made one at a time
// in order: a row widened at its ends is kept while the window holds it. As there, a part of a larger image is widened
// by the pixels around it as far as they go, and only the rest is mirrored, as OpenCV's default border mirrors it.
class Rows {
public:
    Rows(const cv::Mat1b& gray, cv::Size reach, int windowHeight)
        : rows_(gray.rows + 2 * reach.height), cols_(gray.cols + 2 * reach.width), kept_(windowHeight + 1) {
        const LwcvWidenedPart widened = lwcvWidenedPart(gray, reach, reach);
        view_ = widened.view;
        top_ = widened.before.height;
        left_ = widened.before.width;
        for (int x = 0; x < cols_; ++x) {
            if (x < left_ || x >= left_ + view_.cols)
                mirrored_.emplace_back(x, cv::borderInterpolate(x - left_, view_.cols, cv::BORDER_DEFAULT));
        }
        if (! mirrored_.empty())
            store_.resize(static_cast<std::size_t>(kept_ * cols_));
    }

    int rows() const { return rows_; }
    int cols() const { return cols_; }

    const uchar* make(int y) {
        const uchar* source = sourceRow(y);
        if (store_.empty())
            return source;
        uchar* row = keptRow(y);
        std::copy_n(source, view_.cols, row + left_);
        for (const auto& [x, from] : mirrored_)
            row[x] = source[from];
        return row;
    }

    // One made since the window last moved past it.
    const uchar* kept(int y) { return store_.empty() ? sourceRow(y) : keptRow(y); }

private:
    const uchar* sourceRow(int y) const {
        const int row = y - top_;
        return view_[row >= 0 && row < view_.rows ? row : cv::borderInterpolate(row, view_.rows, cv::BORDER_DEFAULT)];
    }

    uchar* keptRow(int y) { return &store_[static_cast<std::size_t>(y % kept_ * cols_)]; }

    cv::Mat1b view_;
    int rows_;
    int cols_;
    int kept_;
    int top_ = 0;                                // rows still to be mirrored above the view
    int left_ = 0;                               // and columns before it
    std::vector<std::pair<int, int>> mirrored_;  // columns of a widened row, and those of the view they repeat
    std::vector<uchar> store_;
};

template <typename Sum, typename Take>
void slideWindowIn(Rows& rows, cv::Size window, Take take) {
    const int cols = rows.cols();
    const int places = (cols - window.width + kGroup) / kGroup * kGroup;
    const std::vector<uchar> nothing(cols);
    // Running totals read up to a step beyond the columns that the last window takes.
    std::vector<Sum> store(cols + kGroup + kTotalsAStep + places);
    Sum* __restrict columns = store.data();
    Sum* __restrict sums = columns + cols + kGroup + kTotalsAStep;
    const bool byTotals = std::is_same_v<Sum, ushort> && window.width >= kRunningFrom;
    std::vector<ushort> totals(byTotals ? places + window.width + kTotalsAStep : 0);
    for (int y = 0; y < rows.rows(); ++y) {
        const uchar* entering = rows.make(y);
        if (window.height == 1) {
            // A window one row high sums nothing down a column.
            std::copy_n(entering, cols, columns);
        } else {
            const uchar* leaving = y < window.height ? nothing.data() : rows.kept(y - window.height);
            for (int x = 0; x < cols; ++x)
                columns[x] += entering[x] - leaving[x];
        }
        if (y + 1 < window.height)
            continue;
        // A window one column wide sums nothing across.
        if (window.width == 1) {
            take(y + 1 - window.height, static_cast<const Sum*>(columns));
            continue;
        }
        if constexpr (std::is_same_v<Sum, ushort>) {
            if (byTotals) {
                sumAcrossByTotals(columns, window.width, sums, places, totals.data());
                take(y + 1 - window.height, static_cast<const Sum*>(sums));
                continue;
            }
        }
        sumAcross(columns, window.width, sums, places);
        take(y + 1 - window.height, static_cast<const Sum*>(sums));
    }
}

// Goes down the image and hands each row of sums to `take`, in the narrowest type that holds them.
template <typename Take>
void slideWindow(Rows& rows, cv::Size window, Take take) {
    if (window.area() <= USHRT_MAX / UCHAR_MAX)
        slideWindowIn<ushort>(rows, window, take);
    else
        slideWindowIn<int>(rows, window, take);
}

// Sums over a window of an odd number of pixels, divided by that number and rounded to the nearest level. Such a mean
// is never half way between two levels, but at least 1 / (2 x pixels) of a level off it: far more than floats can miss
// it by, so floats round it rightly, and so does a whole-number reciprocal that is near enough.
// Sums held in 16 bits are divided by multiplying with a 16-bit reciprocal and keeping the high half, which vector
// units do on twice as many lanes as they convert to floats and back, in a third of the steps.
class RoundedMeans {
public:
    explicit RoundedMeans(int area) : area_(area), share_(1 / static_cast<float>(area)) {
        const std::int64_t most =
            std::int64_t{UCHAR_MAX} * area + area / 2;  // a whole sum, with half the area added to round it
        for (int shift = 0; shift < kWordBits && most <= USHRT_MAX; ++shift) {
            const std::int64_t scale = std::int64_t{1} << (kWordBits + shift);
            const std::int64_t reciprocal = (scale + area - 1) / area;
            // Its excess over the exact one builds up to less than a whole step for every sum up to the most.
            if (reciprocal <= USHRT_MAX && most * (reciprocal * area - scale) < scale) {
                reciprocal_ = static_cast<ushort>(reciprocal);
                shift_ = shift;
                break;
            }
        }
    }

    void operator()(const ushort* sums, uchar* __restrict means, int count) const {
        if (reciprocal_ == 0) {
            inFloats(sums, means, count);
            return;
        }
        const __m128i half = _mm_set1_epi16(static_cast<short>(area_ / 2));
        const __m128i reciprocal = _mm_set1_epi16(static_cast<short>(reciprocal_));
        const __m128i shift = _mm_cvtsi32_si128(shift_);
        const auto meansOf = [&](const ushort* some) {
            const __m128i rounded = _mm_add_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(some)), half);
            return _mm_srl_epi16(_mm_mulhi_epu16(rounded, reciprocal), shift);
        };
        int x = 0;
        for (; x + kBytesAStep <= count; x += kBytesAStep) {
            const __m128i bytes = _mm_packus_epi16(meansOf(sums + x), meansOf(sums + x + kWordsAStep));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(means + x), bytes);
        }
        for (; x < count; ++x) {
            const auto rounded = static_cast<unsigned>(sums[x] + area_ / 2);
            means[x] = static_cast<uchar>(rounded * reciprocal_ >> (kWordBits + shift_));
        }
    }

    void operator()(const int* sums, uchar* __restrict means, int count) const { inFloats(sums, means, count); }

private:
    static constexpr int kWordBits = 16;
    static constexpr int kWordsAStep = sizeof(__m128i) / sizeof(ushort);
    static constexpr int kBytesAStep = 2 * kWordsAStep;

    template <typename Sum>
    void inFloats(const Sum* sums, uchar* __restrict means, int count) const {
        for (int x = 0; x < count; ++x)
            means[x] =
                static_cast<uchar>(static_cast<float>(sums[x]) * share_ + 0.5F);  // NOLINT(*-incorrect-roundings)
    }

    int area_;
    float share_;
    ushort reciprocal_ = 0;  // none, when no 16-bit one is near enough or the sums may not fit 16 bits
    int shift_ = 0;
};

}  // namespace

LW_VECTOR_CLONES cv::Mat1i lwcvWindowSums(const cv::Mat1b& gray, cv::Size window) {
    QV_ASSERT(window.width <= gray.cols && window.height <= gray.rows);
    cv::Mat1i all(gray.size() - window + cv::Size(1, 1));
    Rows rows(gray, {}, window.height);
    slideWindow(rows, window, [&](int y, const auto* sums) { std::copy_n(sums, all.cols, all[y]); });
    return all;
}

LW_VECTOR_CLONES cv::Mat1b lwcvBlur(const cv::Mat1b& gray, cv::Size window) {
    QV_ASSERT(! gray.empty() && window.width % 2 == 1 && window.height % 2 == 1);
    cv::Mat1b means(gray.size());
    const RoundedMeans round(window.area());
    Rows rows(gray, window / 2, window.height);
    slideWindow(rows, window,
                [&means, &round, cols = gray.cols](int y, const auto* sums) { round(sums, means[y], cols); });
    return means;
}
