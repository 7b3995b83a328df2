// Locates score boxes and reads the points that the marker wrote into them.
#pragma once

#include <opencv2/core/mat.hpp>

#include <string>
#include <vector>

#include "paper/discern_params.h"
#include "paper/paper_info.h"

struct QvBlocksSearchParam;

// Loads "score_box.prototxt" and ".model" from the program folder; call it before any recognition starts.
bool qvScoreBoxInit();

// The label of a single box: "+" (half a point) or "_", then digits, "-", "X" (crossed out) and "_" (nothing).
void qvScoreBoxDiscern1(const cv::Mat& img, std::wstring& text, double& probability);

// The labels of the two halves of a double box, joined.
void qvScoreBoxDiscern2(const cv::Mat& img, std::wstring& text, double& probability);

double qvParseScoreText(const std::wstring& text, bool& crossed);

// Clips the question's box to the colour page and reads it. False leaves the question unread and unsure: a box off the
// page, inked over, cut into by the scan's edge or with nothing written in it.
bool qvScoreBoxQuestionDiscern(QvQuestionInfo& inOutInfo, const cv::Mat& img, int scoreBoxType);
// Reads the picture of a box as the network sees it, without those checks, the cut among them looking for the whole
// frame of a box found on its frame.
bool qvScoreBoxRead(QvQuestionInfo& inOutInfo, const cv::Mat& box, int scoreBoxType);
bool qvScoreBoxQuestionDiscernLocked(QvQuestionInfo& inOutInfo, const cv::Mat& img, const QvDiscernParams& params);

// Reads every score box among `questions`.
bool qvScoreBoxesDiscern(std::vector<QvQuestionInfo>& questions, const cv::Mat& img, const QvDiscernParams& params);

// Puts the question on the best box within the ranges of `param`; leaves it alone when there is none.
bool qvScoreBoxLocate(QvQuestionInfo& question, const cv::Mat& gray, const QvBlocksSearchParam& param);

// Moves the question from the model paper's position onto this sheet's box.
bool qvScoreBoxRelocate(QvQuestionInfo& inOutPos, const cv::Mat& gray);

// Appends a numbered question for the box in a rectangle that the operator drew; `read` reads it from `img` too.
bool qvAddScoreBoxQuestion(std::vector<QvQuestionInfo>& questions, const cv::Mat& gray, const cv::Rect& rect,
                           const QvDiscernParams& params, bool read, const cv::Mat& img);
