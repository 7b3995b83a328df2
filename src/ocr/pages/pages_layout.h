// Guesses from its size alone how many pages a scan holds, how they lie, and its resolution.
#pragma once

#include <opencv2/core/mat.hpp>

#include <array>
#include <vector>

#include "paper/paper_info.h"

// What scanners are set to, the likeliest first.
inline constexpr std::array<int, 3> kUsualDpis{200, 300, 100};

struct QvLayoutCandidate {
    QV_PAGE_LAYOUT layout;
    int dpi;

    bool operator==(const QvLayoutCandidate&) const = default;
};

// `size` is at 100 dpi. Layout values double as bits, so a configured layout is the mask of those allowed.
void qvGuessPageLayout(cv::Size size, int allowed, std::vector<QV_PAGE_LAYOUT>& layouts);

// A resolution of 0 or less tries the usual ones.
void qvGuessPageLayoutsAtDpi(cv::Size imgSize, std::vector<QvLayoutCandidate>& candidates, int allowed, int dpi);

// The likeliest first; never empty.
std::vector<QvLayoutCandidate> qvGetPageLayouts(const cv::Mat& img, QV_PAGE_LAYOUT layout, int dpi, bool log);

// The resolution at which pages of the sizes of the model's grey pages, at 100 dpi, fill their places on the scan the
// most without outgrowing them, of those that its size allows at a usual resolution or at 150 dpi in a layout of as
// many pages; 0 where none holds them. A size alone may fit two pages at 150 dpi as well as two larger ones at 100.
int qvScanDpiForModel(cv::Size imgSize, QV_PAGE_LAYOUT layout, int dpi, const std::vector<cv::Mat>& modelPages);

// The layout that a scan for a model of `modelPages` pages is guessed in: size alone cannot tell two pages at 100 dpi
// from one at 200, but the model knows how many there are.
QV_PAGE_LAYOUT qvLayoutForModel(QV_PAGE_LAYOUT configured, std::size_t modelPages);

// The likeliest resolution of a scan for the model's grey pages: the one that they fill, or else the size guess's
// first. `log` logs the size guess's candidates, made either way then.
int qvLikeliestDpiForModel(const cv::Mat& img, QV_PAGE_LAYOUT layout, int dpi, const std::vector<cv::Mat>& modelPages,
                           bool log);

// The resolution that the operator gives, or else that the scan's size tells, at one of the usual resolutions or else
// at 150 dpi; 0 where only the last resort of qvGetPageLayouts would name one.
int qvToldScanDpi(cv::Size imgSize, QV_PAGE_LAYOUT layout, int dpi);
