// The rectangles that three or four square marks could be the corners of. Lengths are pixels at 100 dpi.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "paper/paper_info.h"

// A frame's width is its short side. Which of its ends is the top is not known yet.
std::optional<cv::RotatedRect> qvPageRectFromThreeMarks(std::array<cv::Point2f, 3> corners);
std::optional<cv::RotatedRect> qvPageRectFromFourMarks(std::array<cv::Point2f, 4> corners);

std::vector<cv::RotatedRect> qvFindMarkFrames(const std::vector<QvPageMark>& marks);
