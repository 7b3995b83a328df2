// Decodes a 1-bit grey PNG, the file that many scanners write of a sheet in black and white, without the pass that
// spreads every pixel into a byte one bit at a time.
#pragma once

#include <opencv2/core/mat.hpp>

#include <cstdint>
#include <span>

// The same pixels as cv::imdecode(file, cv::IMREAD_GRAYSCALE): 0 and 255. False for what this one leaves to OpenCV:
// any other kind of PNG, interlaced files, and any file that the library refuses.
bool lwcvDecodeBilevelPng(std::span<const std::uint8_t> file, cv::Mat& image);
