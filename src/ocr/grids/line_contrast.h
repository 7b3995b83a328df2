// Where a line filter answers more strongly across one axis than across the other: printed lines, not dots or text.
#pragma once

#include <opencv2/core/mat.hpp>

#include <functional>
#include <span>

// The line filter of qvLineTaps() runs across Y on `alongX` (smoothed along X) and across X on `alongY`, each
// response rounded to a grey level as OpenCV's filter2D rounds it. Row by row from the top, `take` gets two rows of 0
// and 255 the width of the images: `horizontal` is set where the first response is more than `minContrast` above the
// second, `vertical` where the second is so above the first. The rows last only for the call, since the page's boxes
// keep them packed into bit masks.
using QvLineContrastRow = std::function<void(int y, const uchar* horizontal, const uchar* vertical)>;
void qvLineContrastRows(const cv::Mat1b& alongX, const cv::Mat1b& alongY, int minContrast,
                        const QvLineContrastRow& take);

// The line filter, nine taps: it answers where the middle pixel is darker than those two to four away on either side.
std::span<const float> qvLineTaps();
