// Finds QR symbols in an 8-bit grey or BGR image by their three finder patterns, and decodes them.
#pragma once

#include <opencv2/core/mat.hpp>

#include <vector>

#include "imaging/qr/qr_code.h"

struct LwqrFinder {
    LwqrQuad corners;  // in cyclic order
    cv::Point center;
};

// Collects every outline that looks like a finder pattern.
void lwqrFindCodes(std::vector<LwqrFinder>& finders, const cv::Mat& img);

// Tries every three neighbouring finders as one symbol and keeps those that decode.
void lwqrDecodeCodes(std::vector<LwqrCode>& codes, const std::vector<LwqrFinder>& finders, const cv::Mat& img);
