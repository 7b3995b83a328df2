// The printed boxes of a joined page image, sorted by the reader that may have a use for them.
#pragma once

#include <opencv2/core/types.hpp>

#include <vector>

struct QvPageBoxes {
    std::vector<cv::Rect> paperNumber;
    std::vector<cv::Rect> roomSeatV;
    std::vector<cv::Rect> roomSeatH;
    std::vector<cv::Rect> general;
    std::vector<cv::Rect> doubleScore;
    std::vector<cv::Rect> singleScore;
};
