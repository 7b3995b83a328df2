// Suggests page frames to the operator: the scan or its halves, turned so that a QR code lies top left.
#pragma once

#include <opencv2/core/mat.hpp>

#include <vector>

#include "paper/discern_params.h"

// Returns the number of QR codes on the page; only a single one tells which way up it is.
int qvFindPaperNumberQrPos(cv::RotatedRect& pos, const cv::Mat& pageImg, int dpi);

// Front first. `inPos` is empty, or the one frame drawn so far: the suggestion that agrees with it then
// comes first, and the result is false when none does.
bool qvFindPagePosByQrCode(std::vector<cv::RotatedRect>& pagePos, int& dpi, const cv::Mat& img,
                           const std::vector<cv::RotatedRect>& inPos, const QvDiscernParams& params);
