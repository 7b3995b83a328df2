// Turns the darkness of printed blocks into the probability that a pencil filled them; 0.5 is undecided.
#pragma once

#include <opencv2/core/mat.hpp>

#include <span>
#include <string>
#include <vector>

#include "paper/paper_info.h"

constexpr int kQvDigitCount = 10;

// For a block of mean grey `val`.
double qvFullFillingProbability(double val);

// The grey of one block, less swayed by stray pixels than its mean.
double qvFillGrayMeasure(const cv::Mat& gray);

// Two estimates for the options of one question: by comparing their greys, and by their shares of dark pixels.
// False when there is no option or one of them has no inside on the page.
bool qvChoiceItemProbabilities1(std::vector<double>& probs, const cv::Mat& gray, const std::vector<cv::Rect>& itemPos);
bool qvChoiceItemProbabilities2(std::vector<double>& probs, const cv::Mat& gray, const std::vector<cv::Rect>& itemPos);

// The first estimate in its two steps: the grey of each option's inside, false as above, and the probabilities from
// those greys, of which there is at least one.
bool qvChoiceOptionGrays(std::vector<double>& grays, const cv::Mat& gray, const std::vector<cv::Rect>& itemPos);
void qvChoiceProbabilitiesByGray(std::vector<double>& probs, const std::vector<double>& grays);

// The greys of the first estimate's first step and the probabilities of the second, from one pass over each option's
// inside; false where either would be.
bool qvChoiceOptionEstimates(std::vector<double>& grays, std::vector<double>& byInk, const cv::Mat& gray,
                             const std::vector<cv::Rect>& itemPos);

// Whether the options on the lighter side of the widest gap between the greys of a question's options, those that the
// greys leave empty, fall apart at a gap of their own nearly as telling: one of them darker than the rest by much of
// what parts the marked from the empty. On a 1-bit scan that is a mark whose pencil mostly fell below the scanner's
// threshold, beside one that kept its black. On a grey scan a smear that an erasure leaves does the same, so there the
// gap of its own must be wider: a light hatch beside a firm mark, which the greys would read as empty.
bool qvMayHideFaintMark(std::vector<double> grays, QvScanKind scanKind);

// Whether the darkest of a question's three or more options stands apart from all the others by some thirtieth of its
// pixels turned black: where the greys read none as marked on a 1-bit scan, a light mark of which the scanner's cut
// kept a few dots.
bool qvMayHideLostMark(std::vector<double> grays);

// The best filled of a group of blocks of which one should be.
struct QvFillPick {
    std::size_t index = 0;
    double highest = 0;
    double lowest = 0;
    double confidence = 0;  // how clearly it leads, 0..1
};

QvFillPick qvPickFilled(std::span<const double> values);

// Reads `valTabNum` positions of ten probabilities each; a position without a clear digit reads "?".
void qvFillValuesToDigits(std::wstring& text, double& confidence, bool& unsure, const double* valTab, int valTabNum);
