// What a rectangle drawn on the model paper becomes. Images are the joined pages, in colour.
#pragma once

#include <opencv2/core/mat.hpp>

#include "paper/discern_params.h"
#include "paper/paper_info.h"
#include "workflow/editing/object_info.h"

// What the operator announced before drawing.
enum class QvDrawIntent { None, Student, Choice, Subjective };

// The first guess, for the operator to confirm.
QvObjectInfo qvPresetObject(QvDrawIntent intent, QV_MARKING_MODE mode, const cv::Mat& image, const cv::Rect& rect);
bool qvNeedsConfirmation(QvDrawIntent intent, QV_OBJECT_TYPE preset);

// Finds the object in the rectangle and puts it into the paper. False leaves the paper as it was: the object is
// not there or is described in a way that none can be, and qvObjectNotFoundText is the warning.
bool qvAddDrawnObject(QvPaperInfo& paper, const cv::Mat& image, const cv::Rect& rect, const QvObjectInfo& object,
                      const QvDiscernParams& params);
