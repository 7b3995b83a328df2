// What the barcode and the QR readers share: how hard to look, and the way back from the image that was searched.
#pragma once

#include <opencv2/core/mat.hpp>

#include <vector>

#include "paper/paper_info.h"

// The `level` of the readers; each one also tries what the levels before it try.
enum QV_CODE_EFFORT {
    QV_CODE_EFFORT_QUICK,     // the image as it is
    QV_CODE_EFFORT_NORMAL,    // barcodes: enlarged twice; QR codes: the plug-in decoder
    QV_CODE_EFFORT_THOROUGH,  // barcodes: enlarged up to three times; QR codes: both decoders, enlarged twice
};

cv::Mat qvEnlargeForCodes(const cv::Mat& gray, double scale);

// Takes codes read in an image enlarged by `scale` back to the image itself.
void qvShrinkCodes(std::vector<QvCodeResult>& codes, double scale);

// Takes codes read in a part of an image that starts at `origin` back to the whole, and records the search area.
void qvPlaceCodes(std::vector<QvCodeResult>& codes, cv::Point origin, cv::Rect area);
