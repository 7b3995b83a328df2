// Loads scans. The result is 8-bit BGR, or empty when the file is missing, damaged, cut short or absurdly large.
#pragma once

#include <opencv2/core/mat.hpp>

#include <string>

cv::Mat qvLoadImage(const std::wstring& path);
cv::Mat qvReadImageColor(const std::string& path);
