#include "imaging/window_sums.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <climits>
#include <vector>

#include "foundation/check.h"
#include "platform/vector_clones.h"

namespace {

// Rows are summed in whole groups of this many, which spares the vectorised loops their slow ends.
constexpr int kGroup = 16;

// Up to six columns to a pass, since storing the sums costs more than adding to them. The first pass stores its sums
// instead of adding them to zeros.
constexpr int kColumnsAPass = 6;

template <int kColumns, typename Sum>
void addColumns(const Sum* columns, Sum* __restrict sums, int places, bool first) {
    for (int x = 0; x < places; ++x) {
        Sum sum = columns[x];
        for (int k = 1; k < kColumns; ++k)
            sum += columns[x + k];
        sums[x] = first ? sum : sums[x] + sum;
    }
}

// The last `count` columns, fewer than a pass takes, in one pass of a width that the compiler knows.
template <int kMost, typename Sum>
void addFewColumns(int count, const Sum* columns, Sum* __restrict sums, int places, bool first) {
    if constexpr (kMost > 0) {
        if (count == kMost)
            addColumns<kMost>(columns, sums, places, first);
        else
            addFewColumns<kMost - 1>(count, columns, sums, places, first);
    }
}

template <typename Sum>
void sumAcross(const Sum* columns, int width, Sum* __restrict sums, int places) {
    bool first = true;
    for (; width >= kColumnsAPass; width -= kColumnsAPass, columns += kColumnsAPass, first = false)
        addColumns<kColumnsAPass>(columns, sums, places, first);
    addFewColumns<kColumnsAPass - 1>(width, columns, sums, places, first);
}

template <typename Sum, typename Take>
void slideWindowIn(const cv::Mat1b& gray, cv::Size window, Take take) {
    const int cols = gray.cols;
    const int places = (cols - window.width + kGroup) / kGroup * kGroup;
    const std::vector<uchar> nothing(cols);
    std::vector<Sum> store(cols + kGroup + places);
    Sum* __restrict columns = store.data();
    Sum* __restrict sums = columns + cols + kGroup;
    for (int y = 0; y < gray.rows; ++y) {
        const uchar* entering = gray[y];
        const uchar* leaving = y < window.height ? nothing.data() : gray[y - window.height];
        for (int x = 0; x < cols; ++x)
            columns[x] += entering[x] - leaving[x];
        if (y + 1 < window.height)
            continue;
        sumAcross(columns, window.width, sums, places);
        take(y + 1 - window.height, sums);
    }
}

// Goes down the image and hands each row of sums to `take`, in the narrowest type that holds them.
template <typename Take>
void slideWindow(const cv::Mat1b& gray, cv::Size window, Take take) {
    if (window.area() <= USHRT_MAX / UCHAR_MAX)
        slideWindowIn<ushort>(gray, window, take);
    else
        slideWindowIn<int>(gray, window, take);
}

}  // namespace

LW_VECTOR_CLONES cv::Mat1i lwcvWindowSums(const cv::Mat1b& gray, cv::Size window) {
    QV_ASSERT(window.width <= gray.cols && window.height <= gray.rows);
    cv::Mat1i all(gray.size() - window + cv::Size(1, 1));
    slideWindow(gray, window, [&](int y, const auto* sums) { std::copy_n(sums, all.cols, all[y]); });
    return all;
}

LW_VECTOR_CLONES cv::Mat1b lwcvBlur(const cv::Mat1b& gray, cv::Size window) {
    QV_ASSERT(window.width % 2 == 1 && window.height % 2 == 1);
    const cv::Size reach = window / 2;
    cv::Mat1b padded;
    cv::copyMakeBorder(gray, padded, reach.height, reach.height, reach.width, reach.width, cv::BORDER_DEFAULT);
    cv::Mat1b means(gray.size());
    const float share = 1 / static_cast<float>(window.area());
    slideWindow(padded, window, [&means, share, cols = gray.cols](int y, const auto* sums) {
        uchar* __restrict row = means[y];
        // The mean of an odd number of levels is never half way between two, so floats round it rightly.
        for (int x = 0; x < cols; ++x)
            row[x] = static_cast<uchar>(static_cast<float>(sums[x]) * share + 0.5F);  // NOLINT(*-incorrect-roundings)
    });
    return means;
}
