// The block in which a student fills in two digits of the class and two of the seat, in its horizontal and its
// vertical form. A null model means that there is no model paper.
#pragma once

#include <opencv2/core/mat.hpp>

#include <vector>

#include "paper/paper_info.h"

// Read the candidate that fits best. When none does, `info` becomes a new record.
bool qvRoomSeatDiscernH(QvRoomSeatInfo& info, const cv::Mat& gray, const std::vector<cv::Rect>& candidates);
bool qvRoomSeatDiscernV(QvRoomSeatInfo& info, const cv::Mat& gray, const std::vector<cv::Rect>& candidates,
                        const QvPaperInfo* model);

// One more candidate for the vertical block, whose frame is often too light for the page's box search.
bool qvRoomSeatLocateV(cv::Rect& rect, const cv::Mat& gray, const QvPaperInfo* model);

// Finds the block that the operator has framed with `rect` and reads it in the form that its shape suggests.
bool qvRoomSeatDiscernInRect(QvStudentIdInfo& studentId, const cv::Mat& gray, const cv::Rect& rect);

// Read the image of one block and score the reading from 0 to 1. An image too small to hold a block scores 0.
double qvRoomSeatReadH(const cv::Mat& gray, QvRoomSeatInfo& info);
double qvRoomSeatReadV(const cv::Mat& gray, QvRoomSeatInfo& info);
