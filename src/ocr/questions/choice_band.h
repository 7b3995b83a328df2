// Finds the choice questions in one band of a choice area, between two rulings, in the band's coordinates.
#pragma once

#include <opencv2/core/mat.hpp>

#include <optional>
#include <vector>

#include "ocr/grids/blocks_param.h"
#include "paper/discern_params.h"
#include "paper/paper_info.h"

struct QvChoiceBand {
    std::vector<QvQuestionInfo> questions;
    double score = 0;  // grows with the number of options and with how well they were located

    void add(QvQuestionInfo question);
};

// Questions whose options lie side by side, and those whose options lie one above another, in reading order.
QvChoiceBand qvFindChoiceRows(const cv::Mat& band, const QvDiscernParams& params);
QvChoiceBand qvFindChoiceColumns(const cv::Mat& band, const QvDiscernParams& params);

// What both kinds share. Sizes are pixels of the joined page image.
constexpr int kQvMaxChoiceBandHeight = 200;
constexpr double kQvMinChoiceQuality = 0.15;
constexpr double kQvSureChoiceQuality = 0.5;

QvSearchRange qvOptionCountRange(const QvDiscernParams& params);

// The question whose options fit the ranges best, unless even those fit badly.
std::optional<QvQuestionInfo> qvLocateChoiceCandidate(const cv::Mat& band, const QvBlocksSearchParam& ranges);

// Sets `itemPos` and the `pos` around it.
void qvPlaceChoiceOptions(QvQuestionInfo& question, std::vector<cv::Rect> options);
