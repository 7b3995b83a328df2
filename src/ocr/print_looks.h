// A patch of the model's print as a sheet's is held against it: its levels, their sums where no pencil goes, and the
// likeness of a sheet's patch to it. Shared by the checks of the print around the questions and of their numbers.
#pragma once

#include <opencv2/core/mat.hpp>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "imaging/image_helpers.h"

// Ink is darker than this share of the paper's white around it.
constexpr double kQvInkShareOfWhite = 0.8;

// Print wider or taller than this, in pixels of the joined page image, is a line or a title rather than a question's
// number, its digits joined.
constexpr int kQvMaxNumberWidth = 30;
constexpr int kQvMaxNumberHeight = 20;

// The boxes of the parts of `ink` (255 where ink is), each joined up by a rectangle of `joining`: a number's digits,
// a line's letters.
std::vector<cv::Rect> qvJoinedInkBoxes(const cv::Mat1b& ink, cv::Size joining);

// Whether `box`, one of those boxes, is of a number's size and not cut off by the edges of `ink`.
bool qvIsANumbersBox(const cv::Rect& box, const cv::Mat1b& ink);

// The lightest level that counts as ink among `counts` of `total` pixels: that of an inverted binary threshold just
// below the share of the white, the whole level below it. Print paler than that, whose darkest level is `floor`, is
// ink as far as halfway to the white.
int qvDarkestInkOf(const LwcvHistogram& counts, std::size_t total, int floor);

// The levels of `gray` where `mask` is set.
LwcvHistogram qvLevelsWhere(const cv::Mat& gray, const cv::Mat1b& mask);

cv::Rect qvOptionsBounds(const std::vector<cv::Rect>& options);

// Sums over the pixels where no pencil goes, in whole numbers, so that the compiler may take many at a time.
struct QvPrintSums {
    std::int64_t count = 0;
    std::int64_t model = 0;
    std::int64_t modelSquares = 0;
};

// The model's print in a patch, levels below its floor raised to it, and its sums where no pencil goes.
struct QvPrintLook {
    cv::Mat gray;
    QvPrintSums sums;
};

// `pencilFree` is 255 where no pencil goes and 0 where it may. `gray` is often part of the model's page, which every
// sheet is held against: the raised levels go to an image of their own.
QvPrintLook qvPrintLookOf(const cv::Mat& gray, const cv::Mat1b& pencilFree, int floor);

// Of the grey levels where no pencil goes, from -1 to 1; 0 for a patch without contrast. The sheet's levels below
// `sheetFloor` count as that.
double qvPrintCorrelation(const QvPrintLook& print, const cv::Mat1b& pencilFree, const cv::Mat& sheet, int sheetFloor);
