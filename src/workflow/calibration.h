// The operator frames the pages of one sheet by hand, and the model paper is made from them.
// Each request runs on the work-flow thread and closes the wait box.
#pragma once

#include <opencv2/core/mat.hpp>

#include <vector>

// Offers the first sheet from `index` on that is not done yet, suggesting the page that follows `frames`.
void qvPostShowNextPaper(const std::vector<cv::RotatedRect>& frames, unsigned index);

// Takes one framed page. The model paper follows once the sheet is complete.
void qvPostAddPageBox(const cv::Mat& image, const cv::RotatedRect& frame);

// Makes do with the pages framed so far.
void qvPostMakeStandardPaper(const cv::Mat& image);

// On the work-flow thread.
void qvStartCalibration();
void qvShowNextPaperThreadFunction(const std::vector<cv::RotatedRect>& frames, unsigned index);
