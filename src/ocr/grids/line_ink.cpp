#include "ocr/grids/line_ink.h"

#include "imaging/image_helpers.h"

namespace {

constexpr int kInkBelowPaper = 60;  // grey levels: a pixel of a line is so much darker than the paper

}  // namespace

int qvPaperLevel(const cv::Mat& gray, const cv::Rect& area) {
    return lwcvMedianLevel(lwcvHistogram(gray(area)));
}

int qvLineInkLevel(const cv::Mat& gray, const cv::Rect& area) {
    return qvPaperLevel(gray, area) - kInkBelowPaper;
}
