// Decodes a JPEG file straight into the blue-green-red order of OpenCV, without the pass over every pixel that
// OpenCV's own decoder spends on putting red first.
#pragma once

#include <opencv2/core/mat.hpp>

#include <cstdint>
#include <span>

enum class LwcvJpegChannels {
    Bgr,
    AsStored,  // grey for a file of one channel, which is what most scanners write of a sheet
};

// The same pixels as cv::imdecode(file, cv::IMREAD_COLOR), or, for a grey file decoded as stored, as its first
// channel. False for what this one leaves to OpenCV: four-channel files, files whose Huffman tables are missing, and
// any file that the library refuses.
bool lwcvDecodeJpeg(std::span<const std::uint8_t> file, cv::Mat& image,
                    LwcvJpegChannels channels = LwcvJpegChannels::Bgr);
