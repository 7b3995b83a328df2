// Encodes a JPEG file straight from the blue-green-red order of OpenCV, without the pass over every row that
// OpenCV's own encoder spends on putting red first, and a colour image that is grey all over from its levels alone.
#pragma once

#include <opencv2/core/mat.hpp>

#include <cstdint>
#include <vector>

// OpenCV's quality when it is told none.
constexpr int kLwcvJpegQuality = 95;

// The same bytes as cv::imencode(".jpg", image, file, {cv::IMWRITE_JPEG_QUALITY, quality}) for an image of one or
// three channels of 8 bits. False where the library refuses the image, such as a side longer than 65,500 pixels.
bool lwcvEncodeJpeg(const cv::Mat& image, std::vector<std::uint8_t>& file, int quality = kLwcvJpegQuality);
