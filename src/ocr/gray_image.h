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
