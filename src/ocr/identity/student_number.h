// The student number that is filled in on a printed grid, one column of ten digits for each position.
#pragma once

#include <opencv2/core/mat.hpp>

#include <string>
#include <vector>

#include "ocr/grids/blocks_param.h"
#include "paper/discern_params.h"
#include "paper/paper_info.h"

// Finds and reads the grid: by its printed frame, or else at the cells of the model paper, which may be null.
bool qvStudentNumberDiscern(QvStudentNumberInfo& number, const cv::Mat& gray, const QvDiscernParams& params,
                            const QvPaperInfo* model);

// Finds the grid by its printed frame and reads it.
bool qvStudentNumberDiscernFree(QvStudentNumberInfo& number, const cv::Mat& gray, int length, const QvPaperInfo* model);

// Locates the model's cells on this sheet, without reading them.
bool qvStudentNumberDiscernByModel(QvStudentNumberInfo& number, const cv::Mat& gray, const QvPaperInfo& model);

// Finds and reads the grid that the operator has framed with `rect`; `itemText` names the cells of one position.
bool qvStudentNumberDiscernInRect(QvStudentNumberInfo& number, const cv::Mat& gray, const cv::Rect& rect,
                                  QV_BLOCK_ORDER order, int length, const std::vector<std::wstring>& itemText);

// Writes `itemProb`, `number`, `confidence` and `unsure` from the located cells. Empty positions at the end are
// dropped, unsurely when one shows a faint digit; any other without a clear digit reads "?".
void qvStudentNumberReadColumns(QvStudentNumberInfo& inOut, const cv::Mat& gray);
