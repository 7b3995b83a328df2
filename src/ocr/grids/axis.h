// Image operations that are written once and run along either axis.
#pragma once

#include <opencv2/core/mat.hpp>

#include <span>
#include <vector>

enum class QvAxis { X, Y };

constexpr QvAxis qvAcross(QvAxis axis) {
    return axis == QvAxis::X ? QvAxis::Y : QvAxis::X;
}

// The size of something that is `length` long on `axis` and `thickness` across it.
inline cv::Size qvAlong(QvAxis axis, int length, int thickness = 1) {
    return axis == QvAxis::X ? cv::Size(length, thickness) : cv::Size(thickness, length);
}

// Correlates `image` with `taps` laid along `axis`, into an image of that depth.
cv::Mat qvFilterAlong(const cv::Mat& image, QvAxis axis, std::span<const float> taps, int depth);

// One row with the mean of every column (X) or every row (Y) in the image's own depth, as OpenCV's area
// interpolation rounds it.
cv::Mat qvProfile(const cv::Mat& image, QvAxis axis);

// The same means, not rounded.
std::vector<double> qvLineMeans(const cv::Mat& image, QvAxis axis);

// Sums and means of any stretch of one row or one column, in constant time.
class QvRunningSum {
public:
    explicit QvRunningSum(const cv::Mat& line);

    int size() const { return static_cast<int>(sums_.size()) - 1; }
    double sum(int first, int count) const { return sums_[first + count] - sums_[first]; }
    double mean(int first, int count) const { return sum(first, count) / count; }

private:
    std::vector<double> sums_;
};
