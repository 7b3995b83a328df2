// Where a line filter answers more strongly across one axis than across the other: printed lines, not dots or text.
#pragma once

#include <opencv2/core/mat.hpp>

#include <functional>
#include <span>

// Masks of 0 and 255, the size of the images they come from.
struct QvLineContrast {
    cv::Mat1b horizontal;
    cv::Mat1b vertical;
};

// The line filter of qvLineTaps() runs across Y on `alongX` (smoothed along X) and across X on `alongY`, each
// response rounded to a grey level as OpenCV's filter2D rounds it. A pixel of `horizontal` is set where the first
// response is more than `minContrast` above the second, one of `vertical` where the second is so above the first.
QvLineContrast qvLineContrast(const cv::Mat1b& alongX, const cv::Mat1b& alongY, int minContrast);

// The same masks a row at a time, from the top, for a caller that keeps them in another form: the rows handed to
// `take` last only for the call.
using QvLineContrastRow = std::function<void(int y, const uchar* horizontal, const uchar* vertical)>;
void qvLineContrastRows(const cv::Mat1b& alongX, const cv::Mat1b& alongY, int minContrast,
                        const QvLineContrastRow& take);

// The line filter, nine taps: it answers where the middle pixel is darker than those two to four away on either side.
std::span<const float> qvLineTaps();
