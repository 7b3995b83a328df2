// The optional second QR decoder: a shared library that is bound at run time.
// Until psyQrDcdLoad names another, it is the libqrscrn.so beside the program, if there is one.
#pragma once

#include <opencv2/core/mat.hpp>

#include <string>
#include <vector>

#include "imaging/qr/qr_code.h"

struct PsyQrDcdResult {
    std::string text;
    LwqrQuad corners;
    int level = 0;
    int version = 0;
    int maskNo = 0;
};

// Replaces the bound library; after a failure none is bound. No other thread may be decoding.
bool psyQrDcdLoad(const std::string& path);

// Decodes every symbol of an 8-bit grey or BGR image. False only when no library is bound.
bool psyQrDcdDecode(std::vector<PsyQrDcdResult>& results, const cv::Mat& img);
