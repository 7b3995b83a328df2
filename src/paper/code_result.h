// One decoded QR code or barcode.
#pragma once

#include <opencv2/core/types.hpp>

#include <array>
#include <string>

struct QvCodeResult {
    cv::Rect area;  // where it was searched for; empty for a whole image
    std::wstring text;
    std::wstring format;  // "QR-Code", or the barcode's symbology
    std::array<cv::Point, 4> corners{};
    cv::Rect boundingRect;
    double angle = 0;  // from the first corner to the second, in degrees; 0 for barcodes
};
