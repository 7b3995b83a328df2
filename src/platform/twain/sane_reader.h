// Takes one image from a SANE device.
#pragma once

#include <opencv2/core/mat.hpp>
#include <sane/sane.h>

// Whatever the device delivers (1, 8 or 16 bits; grey, colour or three passes; a length not known in advance)
// becomes 8-bit BGR.
SANE_Status lwScanSaneImage(SANE_Handle handle, cv::Mat& image);
