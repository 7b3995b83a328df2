// Sheets of one batch lie in the scanner alike, so their pages are first looked for, cheaply, where the
// SURF matcher last found them: there, in the other half of the scan, and upside down. A place found at another
// resolution than the scan's is looked for where the scan's draws it, as for a batch scanned at another than its
// model's.
#pragma once

#include <opencv2/core/mat.hpp>

#include <optional>
#include <vector>

#include "ocr/pages/scan_views.h"
#include "paper/paper_info.h"
#include "paper/task_state.h"

// "Cancelled" means not tried: there is no usable last position, or it keeps failing on this model.
QV_TASK_STATE qvFindPagesForQuickMatcher(QvPaperInfo& paper, const cv::Mat& img, const QvPaperInfo& model,
                                         QvScanViews& views);

// The same from where the model's own pages lie, as for the first sheet of a batch, whatever was read since, so that a
// reading need not depend on where the sheet before lay. Never given up.
QV_TASK_STATE qvFindPagesWhereTheModelLies(QvPaperInfo& paper, const cv::Mat& img, const QvPaperInfo& model,
                                           QvScanViews& views);

// Whether the last place is where the model lies, and whether qvFindPagesForQuickMatcher would look there anyway.
bool qvLastPlaceIsWhereTheModelLies(const QvPaperInfo& model);
bool qvQuickMatcherStartsWhereTheModelLies(const QvPaperInfo& model);

// Counts the quick matcher's outcome. Unless it succeeded, `paper` becomes its next starting point.
void qvQuickMatcherRecordResult(const QvPaperInfo& paper, const QvPaperInfo& model, QV_TASK_STATE quickState);

// Makes the pages located in `paper` the next starting point, without counting anything.
void qvQuickMatcherStartFrom(const QvPaperInfo& paper, const QvModelPages& modelPages);

// Puts the pages of `paper` where they lay on the last sheet that the SURF matcher placed. False when there was
// none, or those places would not lie on this scan. `whereTheModelLies` tells whether that place was the model's own,
// as for the first sheet of a batch, from the same look at the last place.
bool qvStartFromLastPlace(QvPaperInfo& paper, const cv::Mat& img, const QvPaperInfo& model, const QvScanViews& views,
                          bool* whereTheModelLies = nullptr);

// The same where the model's own pages lie.
bool qvStartWhereTheModelLies(QvPaperInfo& paper, const cv::Mat& img, const QvPaperInfo& model,
                              const QvScanViews& views);

// Where that would put the pages of `model` on this scan; none where they would not lie on it.
std::optional<std::vector<QvPageLocation>> qvPlacesWhereTheModelLies(const cv::Mat& img, const QvPaperInfo& model,
                                                                     const QvScanViews& views);

// Where the quick matcher finds every page from where the model's own pages lie, moved by `move` (shares of a page's
// width and height), even when the sum of its margins falls short of what it takes to read the pages there: a start
// for the fit, which then has to settle. False when it finds no clear winner for a page.
bool qvStartWhereTheQuickMatcherPoints(QvPaperInfo& paper, const cv::Mat& img, const QvPaperInfo& model,
                                       QvScanViews& views, cv::Point2f move = {});
