// Whether a sheet's questions stand beside the numbers that the model prints for them. Another form under the same
// header can print questions of the same look just where the model's lie and count them otherwise: a first block of
// fewer questions, then a second block that begins where the model's second does, its numbers ten lower.
#pragma once

#include <opencv2/core/mat.hpp>

#include <span>
#include <vector>

#include "paper/paper_info.h"

// A model question as it is compared: where it was located on the sheet, whether it is (its place showed the model's
// print there and nothing puts it in doubt), and the levels below which its print counts as the print's own on the
// model and on the sheet, 0 where the print is as dark as pencil.
struct QvNumberedQuestion {
    bool compared = false;
    std::vector<cv::Rect> located;
    int modelFloor = 0;
    int sheetFloor = 0;
};

// `wanted` are the model's choice questions, `questions` the same on the sheet `gray`, in the same order. True where,
// in a block of questions of one option count, five in a row or more than half of five or more show beside them,
// rather than their own, the number that the model prints beside the question just as far along from each, or where
// not one of them shows its own. `astray` gets the questions of shorter runs, two or more in a row that show the
// numbers just as far along: they are looked for along a block where one of its samples, every fifth question or the
// last of fewer, shows another's number.
bool qvShowsOtherQuestionsNumbers(const std::vector<QvNumberedQuestion>& questions,
                                  std::span<const QvQuestionInfo> wanted, const cv::Mat& gray, const QvPaperInfo& model,
                                  std::vector<std::size_t>& astray);
