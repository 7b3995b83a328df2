#include "ocr/grids/masks.h"

#include <opencv2/imgproc.hpp>

namespace {

constexpr double kSet = 255;

// OpenCV splits a full rectangle into a row and a column pass, and its row pass of width 1 is a slow copy that
// costs more than the rest. An empty column beside the element keeps it in one piece.
cv::Mat kernelOf(cv::Size element) {
    cv::Mat kernel = cv::Mat::ones(element, CV_8UC1);
    if (element.width == 1)
        cv::copyMakeBorder(kernel, kernel, 0, 0, 1, 0, cv::BORDER_CONSTANT, 0);
    return kernel;
}

void morph(cv::Mat& mask, cv::MorphTypes operation, cv::Size element, QvOutside outside) {
    const cv::Scalar border = outside == QvOutside::Blank ? cv::Scalar(0) : cv::morphologyDefaultBorderValue();
    cv::morphologyEx(mask, mask, operation, kernelOf(element), {-1, -1}, 1, cv::BORDER_CONSTANT, border);
}

}  // namespace

void qvDilateMask(cv::Mat& mask, cv::Size element) {
    morph(mask, cv::MORPH_DILATE, element, QvOutside::Ignored);
}

void qvOpenMask(cv::Mat& mask, cv::Size element, QvOutside outside) {
    morph(mask, cv::MORPH_OPEN, element, outside);
}

void qvCloseMask(cv::Mat& mask, cv::Size element, QvOutside outside) {
    morph(mask, cv::MORPH_CLOSE, element, outside);
}

cv::Mat qvMaskAbove(const cv::Mat& gray, int level) {
    cv::Mat mask;
    cv::threshold(gray, mask, level, kSet, cv::THRESH_BINARY);
    return mask;
}

cv::Mat qvInkMask(const cv::Mat& gray, int window, int contrast) {
    cv::Mat mask;
    cv::adaptiveThreshold(gray, mask, kSet, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY_INV, window, contrast);
    return mask;
}

std::vector<int> qvRulingEdges(const cv::Mat& mask, QvRulingLimits limits, bool beginsRuled) {
    std::vector<int> edges;
    bool ruled = beginsRuled;
    for (int y = 0; y < mask.rows; ++y) {
        const double share = static_cast<double>(cv::countNonZero(mask.row(y))) / mask.cols;
        if (ruled ? share < limits.clearBelow : share > limits.ruledAbove) {
            ruled = ! ruled;
            edges.push_back(y);
        }
    }
    return edges;
}

std::vector<std::vector<cv::Point>> qvOuterContours(const cv::Mat& mask) {
    constexpr int kParent = 3;  // the place of the enclosing contour in OpenCV's hierarchy entries
    std::vector<std::vector<cv::Point>> contours;
    std::vector<cv::Vec4i> hierarchy;
    cv::findContours(mask, contours, hierarchy, cv::RETR_CCOMP, cv::CHAIN_APPROX_SIMPLE);
    std::vector<std::vector<cv::Point>> outer;
    for (std::size_t i = 0; i < contours.size(); ++i) {
        if (hierarchy[i][kParent] < 0)
            outer.push_back(std::move(contours[i]));
    }
    return outer;
}
