// Settles matched pages where the model's print fits them best. Either matcher only gets near that place, and
// where depends on the sheets before, so a sheet is read alike only once this has run.
#pragma once

#include <opencv2/core/mat.hpp>

#include "ocr/pages/scan_views.h"
#include "paper/paper_info.h"

// Moves every page of `paper` that the model's corners can be fitted to, along both axes apart, since a later
// print run of a form is seldom scaled alike across and down. A page that cannot be fitted keeps its place.
// The result depends on the starting place only through which fit it settles in. Returns the least share, 0 to 1,
// of a model page's corners that agree with its fit: 0 when a page did not settle.
// The least share at which a page counts as settled where the fit put it.
constexpr double kQvSettledAgreeingShare = 0.15;

double qvRefineMatchedPages(QvPaperInfo& paper, const cv::Mat& img, const QvPaperInfo& model, QvScanViews& views);
