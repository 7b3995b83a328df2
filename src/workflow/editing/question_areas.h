// Moving, deleting, merging and splitting the rectangles of a model paper's questions.
#pragma once

#include <opencv2/core/mat.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "paper/paper_info.h"
#include "workflow/editing/question_position.h"

bool qvHasPosition(const QvPaperInfo& paper, QvQuestionPosition position);

// Every rectangle of the questions whose type is wanted, in the paper's order.
std::vector<QvQuestionPosition> qvListPositions(const QvPaperInfo& paper,
                                                const std::function<bool(QV_QUESTION_TYPE)>& wanted);

// After a move or resize: a choice question snaps to the options found there, or back to its old ones;
// any other rectangle is cut at the edge of the sheet.
void qvSettlePosition(QvPaperInfo& paper, const cv::Mat& image, QvQuestionPosition position);

// A question goes with its last rectangle, and the ordinals close up. Nothing when there is no such position.
std::optional<QvRemovedPosition> qvDeletePosition(QvPaperInfo& paper, QvQuestionPosition position);

struct QvNumberChange {
    std::wstring refusal;                      // tells the operator why nothing changed
    QvQuestionPosition position;               // where the rectangle is now
    std::optional<QvRemovedPosition> removed;  // its old place, after a merge or a split
};

// Renames the question. A subjective rectangle instead joins the subjective question that has the number
// already, or leaves the other rectangles of its question for a new one.
QvNumberChange qvChangeQuestionNumber(QvPaperInfo& paper, QvQuestionPosition position, const std::wstring& text);
