// The quick matcher's corners of a page, found once and described the way they would be found on the page turned by
// any number of quarters.
#pragma once

#include <opencv2/core.hpp>

#include <vector>

#include "paper/model_pages.h"

// Grey levels by which FAST's arc must differ from its centre: the quick matcher's, and what the page fit tries
// next where the model's print is too faint for that, as on a form printed in a pale colour.
constexpr int kQvQuickCornerContrast = 90;
constexpr int kQvFaintCornerContrast = 30;

struct QvPageCorners {
    cv::Size size;                    // of the page, in pixels
    std::vector<cv::KeyPoint> found;  // FAST's, on the page within its white border, in FAST's order
    cv::Mat1b smoothed;               // the bordered page, for BRIEF
};

// Whether most of the thin print of a page, its lines and letters, lies less than the quick matcher's contrast below
// what surrounds it, as on a form printed in a pale colour: FAST then finds the pencil marks and little else.
bool qvCornersMissThePrint(const cv::Mat& gray);

// A page within the white border that its corners are found in, which lets those near its edge be described. A page
// made straight into `page`, as a 1-bit scan is where it is softened, is bordered without a copy.
struct QvBorderedPage {
    explicit QvBorderedPage(cv::Size size);

    cv::Mat whole;
    cv::Mat page;  // of `whole`
};

// On `gray` resized by `scale` as cv::resize does it.
QvPageCorners qvFindPageCorners(const cv::Mat& gray, double scale = 1, int contrast = kQvQuickCornerContrast);

// The same as qvFindPageCorners at a scale of 1 on what `bordered.page` holds.
QvPageCorners qvFindBorderedPageCorners(const QvBorderedPage& bordered, int contrast = kQvQuickCornerContrast);

// Exactly the feature that the page turned counterclockwise by `quarters`, as cv::rotate turns it, would give: the
// corners in the order that FAST finds them there, thinned to the same ones, described alike and placed on it.
QvPageFeature qvTurnedPageFeature(const QvPageCorners& corners, int quarters);
