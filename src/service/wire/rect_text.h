// The texts in which rectangles travel: "x_10,y_20,w_30,h_40", lists joined by ';', and URLs that crop a stored image.
#pragma once

#include <opencv2/core/types.hpp>

#include <string>
#include <string_view>
#include <vector>

std::string qvRectToOssText(const cv::Rect& rect);
std::string qvRectListToOssText(const std::vector<cv::Rect>& rects);

// Pieces that are not understood are skipped, so anything parses; what is missing is 0.
cv::Rect qvParseRectText(std::string_view text);
std::vector<cv::Rect> qvParseRectListText(std::string_view text);

// A rectangle is clipped to the bound, unless nothing would be left of it.
std::string qvOssCropUrl(const std::string& url, const cv::Rect& rect, const cv::Rect& bound, int rotation);
std::string qvOssCropUrlList(const std::string& url, const std::vector<cv::Rect>& rects, const cv::Rect& bound);

// Safe for any coordinates the service may send.
bool qvRectInside(const cv::Rect& rect, const cv::Rect& bound);

cv::RotatedRect qvRotatedRectFromRect(const cv::Rect& rect);
