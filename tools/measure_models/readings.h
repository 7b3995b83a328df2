// Each trained reader as a function from a picture and its true reading to a verdict.
#pragma once

#include <opencv2/core/mat.hpp>

#include <string>
#include <vector>

struct Sample {
    cv::Mat image;
    std::string truth;
};

struct Verdict {
    bool right = false;
    bool flagged = false;
};

// The truth is the number.
Verdict readPaperNumber(const Sample& sample);

// The truth is a digit, empty, or "?" for a spoilt cell, which is right when it is flagged.
Verdict readCell(const Sample& sample);

// The truth is a score such as "7.5", or empty.
Verdict readSingleScore(const Sample& sample);
Verdict readDoubleScore(const Sample& sample);

// The truth is the number of a QV_COMMENT_SYMBOL_TYPE.
Verdict readSymbol(const Sample& sample);

// `tiles` is a grey sheet of square tiles, row n showing the digit n. Sets them into printed rows of cells
// and returns the cells as the reader finds them.
std::vector<Sample> cellsOfRealWriters(const cv::Mat& tiles);
