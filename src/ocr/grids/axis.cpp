#include "ocr/grids/axis.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <numeric>

namespace {

cv::Mat lineSums(const cv::Mat& image, QvAxis axis) {
    cv::Mat sums;
    cv::reduce(image, sums, axis == QvAxis::X ? 0 : 1, cv::REDUCE_SUM, image.depth() == CV_8U ? CV_32S : CV_64F);
    return sums.reshape(1, 1);
}

double lineLength(const cv::Mat& image, QvAxis axis) {
    return axis == QvAxis::X ? image.rows : image.cols;
}

}  // namespace

cv::Mat qvFilterAlong(const cv::Mat& image, QvAxis axis, std::span<const float> taps, int depth) {
    cv::Mat1f kernel(qvAlong(axis, static_cast<int>(taps.size())));
    std::ranges::copy(taps, kernel[0]);
    cv::Mat response;
    cv::filter2D(image, response, depth, kernel);
    return response;
}

cv::Mat qvProfile(const cv::Mat& image, QvAxis axis) {
    // Not sums scaled in doubles: OpenCV scales them in floats, and a mean that ends in a half may round either way.
    cv::Mat profile;
    cv::resize(image, profile, axis == QvAxis::X ? cv::Size(image.cols, 1) : cv::Size(1, image.rows), 0, 0,
               cv::INTER_AREA);
    return profile.reshape(1, 1);
}

std::vector<double> qvLineMeans(const cv::Mat& image, QvAxis axis) {
    std::vector<double> means;
    lineSums(image, axis).convertTo(means, CV_64F);
    for (double& mean : means)
        mean /= lineLength(image, axis);
    return means;
}

QvRunningSum::QvRunningSum(const cv::Mat& line) : sums_(line.total() + 1) {
    cv::Mat values(line.size(), CV_64F, &sums_[1]);
    line.convertTo(values, CV_64F);
    std::partial_sum(sums_.begin(), sums_.end(), sums_.begin());
}
