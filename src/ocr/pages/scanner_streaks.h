// The streaks that a scanner drew through a sheet's pages where the model's pages have nothing printed along them.
// A streak down a column of options is not the pupil's and not the form's: left in, it makes the print around
// every question that it crosses look like another form's.
#pragma once

#include <opencv2/core/mat.hpp>

#include <vector>

#include "imaging/streaks.h"
#include "paper/paper_info.h"

struct QvPageStreak {
    cv::Rect page;      // in the joined page image
    LwcvStreak streak;  // within the page
    cv::Mat printed;    // the model's page there, whose print the streak leaves where it crosses it
};

// `gray` is the sheet's joined page image, made from its pages' positions on the scan, along whose columns and rows
// the streaks run.
std::vector<QvPageStreak> qvStreaksOffTheModel(const cv::Mat& gray, const QvPaperInfo& paper, const QvPaperInfo& model);

// `image` is the joined page image, or another of its size.
void qvWipeStreaks(cv::Mat& image, const std::vector<QvPageStreak>& streaks);
