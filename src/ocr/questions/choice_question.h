// Choice questions: finding them in a printed frame, at the model's positions or in a drawn rectangle, and
// reading which options are filled.
#pragma once

#include <opencv2/core/mat.hpp>

#include <string>
#include <vector>

#include "ocr/grids/blocks_param.h"
#include "paper/discern_params.h"
#include "paper/paper_info.h"

// Appends the questions found between the rulings of `area`, unread. False when the area is off the page.
bool qvFindChoiceQuestions(std::vector<QvQuestionInfo>& questions, const cv::Mat& gray, const cv::Rect& area,
                           const QvDiscernParams& params);

// Moves a question of the model paper onto its options on this sheet. When they are not found it keeps its
// rectangles and becomes doubtful.
bool qvRelocateChoiceQuestion(QvQuestionInfo& question, const cv::Mat& gray);

// The same for a question that the operator has moved into `rect`.
bool qvLocateChoiceQuestion(QvQuestionInfo& inOutPos, const cv::Mat& gray, const cv::Rect& rect, bool read);

// Finds, reads, numbers and appends the `questionNum` questions that the operator has framed with `rect`.
bool qvAddChoiceQuestions(std::vector<QvQuestionInfo>& questions, const cv::Mat& gray, const cv::Rect& rect,
                          QV_BLOCK_ORDER order, int questionNum, const std::vector<std::wstring>& itemText,
                          QV_QUESTION_TYPE type);

// Writes `itemProb`, `answer`, `confidence` and `unsure`. False, with nothing written, for a question whose options
// are missing, off the page or not one for each text. On a 1-bit scan an option that may hold a mark broken up by
// the scanner's threshold leaves the answer unsure.
bool qvChoiceQuestionDiscern(QvQuestionInfo& inOutInfo, const cv::Mat& gray, QvScanKind scanKind = QvScanKind::Grey);

// Reads the single- and multiple-choice questions of the list.
void qvChoiceQuestionsDiscern(std::vector<QvQuestionInfo>& questions, const cv::Mat& gray,
                              QvScanKind scanKind = QvScanKind::Grey);
