// Settles matched pages where the model's print fits them best. Either matcher only gets near that place, and
// where depends on the sheets before, so a sheet is read alike only once this has run.
#pragma once

#include <opencv2/core/mat.hpp>

#include <cstddef>
#include <vector>

#include "ocr/pages/page_fit.h"
#include "ocr/pages/scan_views.h"
#include "paper/paper_info.h"

// Of each page of a sheet, front first, the share, 0 to 1, of the model page's corners that agree with where the fit
// put it: 0 for a page that no fit was found for. None where the sheet's pages are not the model's.
struct QvPagesAgreement {
    std::vector<double> shares;

    bool pageSettled(std::size_t page) const { return page < shares.size() && shares[page] >= kQvSettledAgreeingShare; }
    // Every page, and at least one.
    bool settled() const;
    // Every page, and at least one, was fitted somewhere, settled or not; none kept the place that it began at.
    bool everyPageFitted() const;
    // Every page fitted, or carried where a settled page's move put it.
    bool everyPagePlaced() const;

    // By page: no fit was found for it, and it lies where its sheet's settled page carried it.
    std::vector<bool> carried;
    // Some page's fit spanned the page only once stretched about the corners that agreed with it first.
    bool stretched = false;

    // Settled, and so as a shortcut from where the sheet before lay may settle: not only once stretched, since from
    // where the model lies, as for a sheet read alone, a dotted sheet of ten questions at 100 dpi on tinted paper was
    // found nowhere, and after a sheet that lay near it the stretch settled it and it was read.
    bool settledFromTheSheetBefore() const { return settled() && ! stretched; }
};

// What becomes of a page that no fit is found for: it keeps its start, or, where every page started where the model's
// own pages lie, so that the two are placed as one sheet of paper, it is moved as a settled page's fit moved that one.
enum class QvUnfittedPages { KeepTheirStart, CarriedAlongASettledPage };

// Where `start`, the place of a page of `modelSize`, lies once moved as another page of the same sheet, of `otherSize`,
// moved from `before` to `after`: the two pages are one sheet of paper.
cv::RotatedRect qvMovedAlong(const cv::RotatedRect& start, cv::Size modelSize, const cv::RotatedRect& before,
                             const cv::RotatedRect& after, cv::Size otherSize);

// Moves every page of `paper` that the model's corners can be fitted to, along both axes apart, since a later
// print run of a form is seldom scaled alike across and down. A page that cannot be fitted keeps its place, or is
// carried as `unfitted` says.
// The result depends on the starting place only through which fit it settles in.
QvPagesAgreement qvRefineMatchedPages(QvPaperInfo& paper, const cv::Mat& img, const QvPaperInfo& model,
                                      QvScanViews& views, QvUnfittedPages unfitted = QvUnfittedPages::KeepTheirStart);
