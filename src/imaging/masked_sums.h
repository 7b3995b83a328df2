// The sums over a patch of grey levels, held against another patch, that a correlation of the two is made of.
#pragma once

#include <opencv2/core/mat.hpp>

#include <cstdint>

struct LwcvMaskedSums {
    std::int64_t levels = 0;
    std::int64_t squares = 0;
    std::int64_t products = 0;
};

// The levels of `image`, each raised to `floor` and then masked with `mask` bit by bit: their sum, the sum of their
// squares, and the sum of their products with the levels of `other`. All three are 8-bit, of one channel and of one
// size, and may be parts of larger images.
LwcvMaskedSums lwcvMaskedSums(const cv::Mat& image, const cv::Mat& other, const cv::Mat1b& mask, uchar floor);
