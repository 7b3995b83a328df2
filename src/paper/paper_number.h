// The number that ties a sheet to its examination.
#pragma once

#include <string>

#include "paper/code_result.h"

enum QV_PAPER_NUMBER_TYPE : int {
    QV_PAPER_NUMBER_NONE = 0,
    QV_PAPER_NUMBER_PRINTED = 1,
    QV_PAPER_NUMBER_QR_CODE = 2,
};

struct QvPrintedNumberInfo {
    std::wstring number;
    cv::Rect pos;
    bool unsure = true;
    bool locationDoubt = true;
    double confidence = 0;
    double locationQuality = 0;
};

struct QvPaperNumberInfo {
    QV_PAPER_NUMBER_TYPE type = QV_PAPER_NUMBER_NONE;
    QvPrintedNumberInfo printed;
    QvCodeResult code;
};

std::wstring qvPaperNumberText(const QvPaperNumberInfo& paperNumber);
