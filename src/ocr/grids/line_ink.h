// What counts as the ink of a printed line, as the checks of a found grid's or box's sides follow it pixel by pixel.
#pragma once

#include <opencv2/core/mat.hpp>

#include <cstdint>

#include "ocr/grids/axis.h"

// The paper's shade in `area`: its median, since lines and options leave most of it blank.
int qvPaperLevel(const cv::Mat& gray, const cv::Rect& area);

// The lightest grey level that passes for a line's ink in `area`.
int qvLineInkLevel(const cv::Mat& gray, const cv::Rect& area);

// The pixel at `position` on `axis` and `along` on the other axis.
inline std::uint8_t qvPixelOn(const cv::Mat& gray, QvAxis axis, int position, int along) {
    return axis == QvAxis::X ? gray.at<std::uint8_t>(along, position) : gray.at<std::uint8_t>(position, along);
}
