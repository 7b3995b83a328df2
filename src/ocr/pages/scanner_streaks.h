// The streaks that a scanner drew through a sheet's pages where the model's pages have nothing printed along them,
// and the shadows of folds that the model's pages do not have. A streak down a column of options is not the pupil's
// and not the form's: left in, it makes the print around every question that it crosses look like another form's; a
// fold's shadow over a column of options makes them as grey as light pencil.
#pragma once

#include <opencv2/core/mat.hpp>

#include <vector>

#include "imaging/shadows.h"
#include "imaging/streaks.h"
#include "paper/paper_info.h"

struct QvPageStreak {
    cv::Rect page;      // in the joined page image
    LwcvStreak streak;  // within the page
    cv::Mat printed;    // the model's page there, whose print the streak leaves where it crosses it
};

// `image` is the joined page image, or another of its size.
void qvWipeStreaks(cv::Mat& image, const std::vector<QvPageStreak>& streaks,
                   LwcvStreakFill fill = LwcvStreakFill::Lighter);

// A streak through an option hides part of it, and the readers see the page as it most likely was there. Where the
// part hidden, as dark as the mark beside it, would give a question another answer, the answer is in doubt: a light
// hatch that a streak crosses is read on what is left of it. `hidden` is the grey joined page with the streaks wiped
// to their darker side, `gray` the same to their lighter side, as the questions were read on it.
void qvDoubtChoicesUnderStreaks(std::vector<QvQuestionInfo>& questions, const cv::Mat& gray, const cv::Mat& hidden,
                                QvScanKind scanKind);

struct QvPageShadow {
    cv::Rect page;  // in the joined page image
    LwcvShadow shadow;
};

// `gray` is the sheet's joined page image, joined from a scan of `scan`'s size: a shadow is looked for along the part
// of each page that lies on the scan.
std::vector<QvPageShadow> qvShadowsOffTheModel(const cv::Mat& gray, const QvPaperInfo& paper, const QvPaperInfo& model,
                                               cv::Size scan);

// `image` is the joined page image, or another of its size.
void qvLiftShadows(cv::Mat& image, const std::vector<QvPageShadow>& shadows);

// `gray` is the sheet's joined page image, made from its pages' positions on the scan, along whose columns and rows
// the streaks run, and with its shadows lifted: what is left of a shadow along its edges is no streak.
std::vector<QvPageStreak> qvStreaksOffTheModel(const cv::Mat& gray, const QvPaperInfo& paper, const QvPaperInfo& model,
                                               const std::vector<QvPageShadow>& shadows);
