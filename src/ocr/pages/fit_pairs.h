// The pairs that a model page is fitted to a scan's view by: each model corner with every corner of the view near
// where a map puts it and alike enough.
#pragma once

#include <vector>

#include "ocr/pages/page_fit_view.h"
#include "paper/model_pages.h"

// Differing bits of 256 that still pair two corners.
constexpr int kQvFitTooDifferent = 40;

struct QvFitPair {
    cv::Point2d model;
    cv::Point2d view;
    double likeness;  // 1 for the same bits, down to 0 at kQvFitTooDifferent
    int corner;       // the model corner's index
};

// Whether a model corner takes part: always where `distinct` notes that it has no twin nearby, and once the place is
// close every other one with a twin as well, which is enough: the fit has thousands.
bool qvTakesPartInFit(int corner, const std::vector<bool>& distinct, bool distinctOnly);

// Every corner of the view within `reach` pixels of where `start` puts a model corner that takes part, and alike
// enough: by model corner, and for each in the view's order.
std::vector<QvFitPair> qvFitCandidatePairs(const QvPageFeature& model, const std::vector<bool>& distinct,
                                           bool distinctOnly, const QvFitView& view, const QvAffine& start,
                                           double reach);
