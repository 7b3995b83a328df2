// The one corner of a QR symbol that no finder pattern pins down.
#pragma once

#include <opencv2/core/mat.hpp>

#include "imaging/qr/qr_code.h"

// Moves corners[2] to where the symbol's right and bottom edges, traced in the image, meet.
void lwqrRefineCorner(const cv::Mat& gray, LwqrQuad& corners);
