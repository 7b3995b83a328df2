// The packed bitmap of a native transfer as an image.
#pragma once

#include <opencv2/core/mat.hpp>

#include <cstdint>
#include <span>

// 24-bit and 8-bit bitmaps become 8-bit BGR. False for any other, or for sizes that the bytes do not bear out.
bool qvDibToMat(cv::Mat& image, std::span<const std::uint8_t> bitmap);
