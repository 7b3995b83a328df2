// Whether the answer areas of a sheet lie on the model's print. An area is only cut out where the model has it, never
// searched for, so on a page of another form whose grid runs on under the model's areas, or whose areas moved, the
// marker would get the wrong part of the pupil's work, and the marks under it would be lost without a word.
#pragma once

#include <opencv2/core/mat.hpp>

#include <cstddef>
#include <optional>
#include <vector>

#include "paper/paper_info.h"

// `located` are the model's questions at this sheet's places, its answer areas in the model's order; `gray` is the
// joined page image. Where one area does not show, within a few pixels, the first line printed inside the model's
// area, its number and prompt, which a pupil writes below, marks every area as doubtful and returns that one's place
// in `located`. An area inside which the model prints nothing says nothing.
std::optional<std::size_t> qvDoubtAnswerAreasOffModelPrint(std::vector<QvQuestionInfo>& located, const cv::Mat& gray,
                                                           const QvPaperInfo& model);
