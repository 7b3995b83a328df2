// For the steps that cannot go on without grey: an image of any other type there is a programming error.
#pragma once

#include <opencv2/core/mat.hpp>

#include "foundation/check.h"
#include "imaging/image_helpers.h"

inline cv::Mat qvRequireGray(const cv::Mat& img, const char* function) {
    cv::Mat gray;
    if (! lwcvToGray(img, gray))
        QV_FAIL_IN(function, L"image type error");
    return gray;
}

// The image itself when it is grey already, so the result may share the caller's pixels: only for reading them.
inline cv::Mat qvGrayToRead(const cv::Mat& img, const char* function) {
    return img.type() == CV_8UC1 ? img : qvRequireGray(img, function);
}
