// Fits an affine map of a model page to the corners of a scan's view, from a starting map that may be rows off at
// the ends of a long grid. Where it settles depends on the start only through which fit it settles in.
#pragma once

#include <optional>
#include <vector>

#include "ocr/pages/page_fit_view.h"
#include "paper/paper_info.h"

// The least share at which a page counts as settled where the fit put it.
constexpr double kQvSettledAgreeingShare = 0.15;

struct QvPageFit {
    QvAffine map;          // from the model page to the view
    double agreeingShare;  // of the corners of the model's print that took part, 0 to 1
    bool stretched;        // its corners spanned the page only once it was stretched about those that agreed first
};

// `marks` notes each corner's reach from the marks; none where empty, as on a blank form.
std::optional<QvPageFit> qvFitModelPage(const QvPageFeature& modelPage, const QvFitView& view, const QvAffine& start,
                                        cv::Size model, const std::vector<QvMarkReach>& marks = {});

// Notes in `class_id` which corners of a model page have no twin near them, for the fit to start with.
void qvNoteDistinctCorners(QvPageFeature& modelPage);
