#include "ocr/grids/block_edges.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>

#include "imaging/window_sums.h"
#include "ocr/grids/axis.h"
#include "ocr/grids/grid_search.h"
#include "platform/vector_clones.h"

namespace {

constexpr std::array kStepTaps{-2, -3, -5, 5, 3, 2};
constexpr int kStepTapsScale = 10;
constexpr float kDarkBonus = 10.0F / 255;  // at most 10 grey levels, for a far edge that is dark all along
constexpr int kPeakReach = 4;              // pixels

// A filled block must not outweigh several empty ones.
float damped(float contrast) {
    constexpr float kKnee = 64;
    constexpr float kSlope = 0.25F;
    return std::min(contrast, kKnee + (contrast - kKnee) * kSlope);
}

// Lets an edge also count, ever less, from a few pixels inside the block. Returns the fourth root.
LW_VECTOR_CLONES cv::Mat1f qvDirectionalPeak(cv::Mat1f contrast, cv::Point outwards) {
    for (float& value : std::span(contrast[0], contrast.total()))
        value = qvPositiveContrast(value);
    cv::Mat1f peak = contrast.clone();
    const cv::Rect whole({}, contrast.size());
    for (int distance = 1; distance < kPeakReach; ++distance) {
        const cv::Point offset = outwards * distance;
        const cv::Rect seeing = whole & (whole - offset);
        const float fade = 1 / static_cast<float>(distance + 1);
        for (int y = seeing.y; y < seeing.br().y; ++y) {
            const float* seen = contrast[y + offset.y];
            float* row = peak[y];
            for (int x = seeing.x; x < seeing.br().x; ++x)
                row[x] = std::max(row[x], seen[x + offset.x] * fade);
        }
    }
    for (float& value : std::span(peak[0], peak.total()))
        value = std::sqrt(std::sqrt(damped(value)));
    return peak;
}

// The step filter along `axis` sees the page around the crop; the window across it is mirrored at the crop's edge.
cv::Mat1b paddedForSteps(const cv::Mat& gray, QvAxis axis, cv::Size window) {
    const int taps = kStepTaps.size();
    const cv::Size before = qvAlong(axis, taps / 2, 0);
    const cv::Size after = qvAlong(axis, taps - 1 - taps / 2, 0);
    const cv::Size reach = window / 2;
    cv::Mat1b wide;
    cv::copyMakeBorder(gray, wide, before.height, after.height, before.width, after.width, cv::BORDER_DEFAULT);
    cv::Mat1b padded;
    cv::copyMakeBorder(wide, padded, reach.height, reach.height, reach.width, reach.width, cv::BORDER_DEFAULT);
    return padded;
}

// The edges at which blocks begin and end along `axis`. Averaging comes before the step filter, in whole numbers.
LW_VECTOR_CLONES std::pair<cv::Mat1f, cv::Mat1f> edgesAlong(const cv::Mat& gray, const cv::Mat& dark, QvAxis axis,
                                                            int edgeLength) {
    const cv::Size window = qvAlong(axis, 1, edgeLength | 1);
    const cv::Mat1i sums = lwcvWindowSums(paddedForSteps(gray, axis, window), window);
    const cv::Mat1b darkShare = lwcvBlur(dark, window);
    const std::size_t tapStride = axis == QvAxis::X ? 1 : sums.cols;
    const float scale = 1 / static_cast<float>(kStepTapsScale * window.area());
    cv::Mat1f beginning(gray.size());
    cv::Mat1f ending(gray.size());
    for (int y = 0; y < gray.rows; ++y) {
        const int* sum = sums[y];
        const uchar* share = darkShare[y];
        float* __restrict begins = beginning[y];
        float* __restrict ends = ending[y];
        for (int x = 0; x < gray.cols; ++x) {
            int brightening = 0;
            for (std::size_t k = 0; k < kStepTaps.size(); ++k)
                brightening += kStepTaps[k] * sum[x + k * tapStride];
            begins[x] = static_cast<float>(brightening) * -scale;
            ends[x] = static_cast<float>(share[x]) * kDarkBonus - begins[x];
        }
    }
    const cv::Point forwards = axis == QvAxis::X ? cv::Point(1, 0) : cv::Point(0, 1);
    return {qvDirectionalPeak(beginning, -forwards), qvDirectionalPeak(ending, forwards)};
}

// As cv::blur, whose set-up takes far longer than the work on maps this small.
LW_VECTOR_CLONES void averageOver3x3(cv::Mat1f& map) {
    const auto mirrored = [](int index, int length) {
        return cv::borderInterpolate(index, length, cv::BORDER_REFLECT_101);
    };
    cv::Mat1f average(map.size());
    std::vector<float> columns(map.cols + 2);
    for (int y = 0; y < map.rows; ++y) {
        const float* above = map[mirrored(y - 1, map.rows)];
        const float* level = map[y];
        const float* below = map[mirrored(y + 1, map.rows)];
        for (int x = 0; x < map.cols; ++x)
            columns[x + 1] = above[x] + level[x] + below[x];
        columns.front() = columns[mirrored(-1, map.cols) + 1];
        columns.back() = columns[mirrored(map.cols, map.cols) + 1];
        float* row = average[y];
        for (int x = 0; x < map.cols; ++x)
            row[x] = (columns[x] + columns[x + 1] + columns[x + 2]) * (1.0F / (3 * 3));
    }
    map = average;
}

}  // namespace

QvBlockEdges::QvBlockEdges(const cv::Mat& gray, cv::Size typicalBlock) {
    cv::Mat dark;
    cv::threshold(gray, dark, cv::mean(gray)[0], UCHAR_MAX, cv::THRESH_BINARY_INV);
    std::tie(left_, right_) = edgesAlong(gray, dark, QvAxis::X, typicalBlock.height);
    std::tie(top_, bottom_) = edgesAlong(gray, dark, QvAxis::Y, typicalBlock.width);
}

cv::Mat1f QvBlockEdges::scoreMap(cv::Size block) const {
    if (block.width >= left_.cols || block.height >= left_.rows)
        return {};
    cv::Mat1f map(left_.size() - block);
    for (int y = 0; y < map.rows; ++y) {
        const float* left = left_[y + block.height / 2];
        const float* right = right_[y + block.height / 2] + block.width;
        const float* top = top_[y] + block.width / 2;
        const float* bottom = bottom_[y + block.height] + block.width / 2;
        float* row = map[y];
        for (int x = 0; x < map.cols; ++x)
            row[x] = left[x] * top[x] * right[x] * bottom[x];
    }
    averageOver3x3(map);
    return map;
}
