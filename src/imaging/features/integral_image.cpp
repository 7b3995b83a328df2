#include "imaging/features/integral_image.h"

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
