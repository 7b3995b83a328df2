// Decodes a JPEG file straight into the blue-green-red order of OpenCV, without the pass over every pixel that
// OpenCV's own decoder spends on putting red first.
#pragma once

#include <opencv2/core/mat.hpp>

#include <cstdint>
#include <span>

// The same pixels as cv::imdecode(file, cv::IMREAD_COLOR), or false for what this one leaves to it: four-channel
// files, files whose Huffman tables are missing, and any file that the library refuses.
bool lwcvDecodeJpegBgr(std::span<const std::uint8_t> file, cv::Mat& bgr);
