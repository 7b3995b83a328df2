// Reads the printed box that holds the paper number and the absent square.
#pragma once

#include <opencv2/core/mat.hpp>

#include <vector>

#include "paper/paper_info.h"

// Loads "printing_number.xml" from the program folder; call it before any recognition starts.
bool qvPaperNumberBoxInit();

// Reads every candidate box and keeps the most confident. Leaves both records alone when none can be read.
bool qvPaperNumberBoxDiscern(QvPrintedNumberInfo& printed, QvFillResult& absent, const cv::Mat& gray,
                             const std::vector<cv::Rect>& boxes, int numLength);

// Reads the crop of one box. Returns the confidence, or -1 when the box cannot hold `numLength` digits.
double qvPaperNumberBoxRead(QvFillResult& fill, QvPrintedNumberInfo& number, const cv::Mat& gray, int numLength);
