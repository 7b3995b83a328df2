// Finds the heavy printed frames of a page and sorts them, by place and size, into the readers' candidates.
#pragma once

#include <opencv2/core/mat.hpp>

#include <vector>

// Appends the outer frame of every connected structure of lines that are about three pixels thick.
void qvFindRectBoxes(const cv::Mat& gray, std::vector<cv::Rect>& boxes);

// Moves each edge inwards until at least the share `threshold` of it is non-zero.
// False when less than 2 x 2 pixels are left, or when `rect` does not lie on the image.
bool qvShrinkRectToLines(const cv::Mat& binary, cv::Rect& rect, double threshold);

// Replaces the contents of every list given. A box whose list is null is dropped, except that without
// `qrCodeBoxes` a box of that shape is sorted as any other.
void qvFindPageRectBoxes(const cv::Mat& gray, std::vector<cv::Rect>* paperNumberBoxes,
                         std::vector<cv::Rect>* roomSeatVBoxes, std::vector<cv::Rect>* roomSeatHBoxes,
                         std::vector<cv::Rect>* generalBoxes, std::vector<cv::Rect>* doubleScoreBoxes,
                         std::vector<cv::Rect>* singleScoreBoxes, std::vector<cv::Rect>* qrCodeBoxes = nullptr,
                         std::vector<cv::Rect>* otherBoxes = nullptr);
