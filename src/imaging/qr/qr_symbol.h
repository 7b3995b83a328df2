// Reads the symbol that three finder patterns frame.
#pragma once

#include "imaging/qr/qr_locator.h"

// Named as in an upright symbol.
struct LwqrTriple {
    LwqrFinder corner;
    LwqrFinder right;
    LwqrFinder bottom;
};

bool lwqrDecodeTriple(const cv::Mat& gray, LwqrTriple triple, LwqrCode& code);
