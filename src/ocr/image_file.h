// Loads scans: 8-bit BGR, or for qvLoadScan grey as well, and empty when the file is missing, damaged, cut short or
// absurdly large.
#pragma once

#include <opencv2/core/mat.hpp>

#include <string>

cv::Mat qvLoadImage(const std::wstring& path);
cv::Mat qvReadImageColor(const std::string& path);

// For the engine alone, which reads grey and BGR alike: grey when the file is a JPEG of one channel, as most scans of
// sheets are, or a plain grey PNG, as scans of one bit a pixel are, which spares three channels' work until the pages
// are joined.
cv::Mat qvLoadScan(const std::wstring& path);
