// Barcodes of every symbology that ZBar knows, read in 8-bit grey images. `level` is a QV_CODE_EFFORT.
#pragma once

#include <vector>

#include "ocr/codes/code_search.h"

bool qvBarCodeDecode(const cv::Mat& gray, std::vector<QvCodeResult>& results);
bool qvBarCodeDecodeScaled(const cv::Mat& gray, std::vector<QvCodeResult>& results, double scale);

// Enlarges the image step by step until something is found or the level is spent.
bool qvBarCodeDiscern(const cv::Mat& gray, std::vector<QvCodeResult>& results, int level);

// Each result's area is `rect` as given. A rectangle outside the image leaves `results` as they are.
bool qvBarCodeDiscernInRect(const cv::Mat& gray, std::vector<QvCodeResult>& results, cv::Rect rect, int level);

// Takes the first code in `rect`, whatever it says. Writes the identity's type and code, also on failure.
bool qvStudentIdBarCodeDiscern(const cv::Mat& gray, QvStudentIdInfo& id, cv::Rect rect);
