#include "imaging/window_sums.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

#include "foundation/check.h"
#include "imaging/image_helpers.h"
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
    std::vector<Sum> store(cols + kGroup + places);
    Sum* __restrict columns = store.data();
    Sum* __restrict sums = columns + cols + kGroup;
    for (int y = 0; y < rows.rows(); ++y) {
        const uchar* entering = rows.make(y);
        const uchar* leaving = y < window.height ? nothing.data() : rows.kept(y - window.height);
        for (int x = 0; x < cols; ++x)
            columns[x] += entering[x] - leaving[x];
        if (y + 1 < window.height)
            continue;
        // A window one column wide sums nothing across.
        if (window.width == 1) {
            take(y + 1 - window.height, static_cast<const Sum*>(columns));
            continue;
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
    const float share = 1 / static_cast<float>(window.area());
    Rows rows(gray, window / 2, window.height);
    slideWindow(rows, window, [&means, share, cols = gray.cols](int y, const auto* sums) {
        uchar* __restrict row = means[y];
        // The mean of an odd number of levels is never half way between two, so floats round it rightly.
        for (int x = 0; x < cols; ++x)
            row[x] = static_cast<uchar>(static_cast<float>(sums[x]) * share + 0.5F);  // NOLINT(*-incorrect-roundings)
    });
    return means;
}
