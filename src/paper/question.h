// One question of a sheet: where it lies, what was read there and what it is worth.
#pragma once

#include <opencv2/core/types.hpp>

#include <string>
#include <vector>

enum QV_QUESTION_TYPE : int {
    QV_QUESTION_SINGLE_CHOICE = 0,
    QV_QUESTION_MULTIPLE_CHOICE = 1,
    QV_QUESTION_SUBJECTIVE = 2,
    QV_QUESTION_SCORE_BOX = 3,
    QV_QUESTION_RIGHT_WRONG = 4,
};

struct QvQuestionInfo {
    QV_QUESTION_TYPE type = QV_QUESTION_SINGLE_CHOICE;
    std::vector<cv::Rect> pos;  // exactly one, except for a subjective question
    std::vector<cv::Rect> itemPos;
    std::vector<double> itemProb;  // how probably each option is filled
    std::vector<std::wstring> itemText;
    std::wstring answer;
    double score = 0;  // as read from a score box
    bool locationDoubt = true;
    bool unsure = true;
    double locationQuality = 0;
    double confidence = 0;
    int autoNo = 0;           // its place in the list, from 1
    std::wstring questionNo;  // as the operator writes it: see question_number.h
    double fullScore = 0;
    double halfPoint = 0;  // the score of a partly right answer
};

constexpr bool qvIsChoice(QV_QUESTION_TYPE type) {
    return type == QV_QUESTION_SINGLE_CHOICE || type == QV_QUESTION_MULTIPLE_CHOICE;
}

// Subjective questions and score boxes go one way, choices and right/wrong boxes the other, in their order.
void qvSplitQuestions(const std::vector<QvQuestionInfo>& qis, std::vector<QvQuestionInfo>& outChoice,
                      std::vector<QvQuestionInfo>& outSubjective);
