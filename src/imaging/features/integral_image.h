// Sums over any box of a grey image in constant time: the ground that SURF stands on.
#pragma once

#include <opencv2/core.hpp>

#include <cstdint>
#include <vector>

class LwcvIntegralImage {
public:
    explicit LwcvIntegralImage(const cv::Mat& gray);

    cv::Size size() const { return size_; }

    // Entry x is the sum of the pixels above row y and left of column x. Entries wrap around on
    // large images; the differences that make a box sum stay exact.
    const std::uint32_t* row(int y) const { return &sums_[static_cast<std::size_t>(y) * (size_.width + 1)]; }

    // The mean of a square centred between pixels. A square that reaches out of the image is slid
    // back in, so the edge of a scan makes no gradient of its own.
    float meanAround(cv::Point2f center, int side) const;

    // The same around `count` centres at once, `xs` across and `ys` down, into `means`: eight at a time with wide
    // vectors, which give the same.
    void meansAround(const float* xs, const float* ys, int count, int side, float* means) const;

    // The darkest and the lightest grey of each tile of kTile x kTile pixels, those at the right and
    // bottom cut short by the image's edges: what bounds any filter over them.
    static constexpr int kTile = 8;
    const cv::Mat1b& darkestPerTile() const { return darkest_; }
    const cv::Mat1b& lightestPerTile() const { return lightest_; }

private:
    cv::Size size_;
    std::vector<std::uint32_t> sums_;
    cv::Mat1b darkest_;
    cv::Mat1b lightest_;
};
