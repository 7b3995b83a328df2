// Shadows that lie along a whole page, as a fold's does when the sheet is scanned: bands of columns, or of rows, whose
// paper is darker than the rest of the page's. A fold made by hand may lie a little askew on the page, and so may its
// band.
#pragma once

#include <opencv2/core/mat.hpp>

#include <vector>

// Down the page, line i of the band is the pixels first + i + o(y) of each row y, where o(y) is slope times y rounded;
// across it, the same with rows and columns swapped.
struct LwcvShadow {
    bool down = true;  // a band of columns, else of rows
    int first = 0;     // column or row
    double slope = 0;  // pixels sideways for each pixel along
    std::vector<float>
        lift;  // for each from `first` on, what its levels are multiplied by to make its paper the page's
};

// The bands of a grey page, a few millimetres wide or more, along which the paper is darker than the page's by a tenth
// or more and by half at most, as no print or pencil is along a whole page: along its columns or rows, or up to some
// three degrees askew, where a band may also leave off in the last eighth of the page at one end. `seen` is the part of
// the page that the scan covers, the whole of it where empty: the band is looked for along that part.
std::vector<LwcvShadow> lwcvFindShadows(const cv::Mat& gray, cv::Rect seen = {});

// Whether `gray`, another page of the same size, has paper of its own along the band, as a model page without the
// shadow has.
bool lwcvIsLightAlong(const cv::Mat& gray, const LwcvShadow& shadow);

// Lifts each pixel of the band, in every channel.
void lwcvLiftShadow(cv::Mat& image, const LwcvShadow& shadow);
