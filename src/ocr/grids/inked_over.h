// Whether a box or a cell is blacked out or filled in, which no digit, however bold, does to it.
#pragma once

#include <opencv2/core/mat.hpp>

// What lies within a box once a share of each side is left out for its frame and for strokes that touch it.
cv::Rect qvMiddleOf(cv::Size box);

// Three quarters of the middle are ink, black to the grey of a soft pencil. What a network makes of such a box is
// nothing that it was taught: an empty box as often as a digit.
bool qvIsInkedOver(const cv::Mat& box);
