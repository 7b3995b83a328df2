// Straight lines that a scanner draws along the whole of every sheet that it feeds, from dust on its glass or a dark
// pixel of its sensor. In a page cut out of a skewed scan they run at the skew, which the caller knows.
#pragma once

#include <opencv2/core/mat.hpp>

#include <vector>

// A line through an image: down it, the pixels first + o(y) to last + o(y) of each row y, where o(y) is slope times
// y rounded; across it, the same with rows and columns swapped.
struct LwcvStreak {
    bool down = true;
    double slope = 0;  // pixels sideways for each pixel along
    int first = 0;
    int last = 0;
};

// The lines of `slope`, down or across the grey image, that are dark along nearly the whole of it, as no letter,
// pencil mark or hatching is, and thin: a printed rule may look the same, which the caller tells by what the form
// has printed there.
std::vector<LwcvStreak> lwcvFindStreaks(const cv::Mat& gray, bool down, double slope);

// For each streak, the share of its length at which `gray` is dark within `slack` pixels of it to either side.
std::vector<double> lwcvDarkSharesAlong(const cv::Mat& gray, const std::vector<LwcvStreak>& streaks, int slack);

// Which of the two pixels beyond a streak its pixels are painted as.
enum class LwcvStreakFill {
    Lighter,  // what the page most likely had under it
    Darker,   // the most ink that it may have hidden
};

// Paints each pixel of the streak and one to each side of it, in any number of channels, as the lighter of the two
// pixels beyond: a line that crosses the streak is dark on both sides and stays, an edge along it is not smeared
// across, and no ink is made where there was paper. Where a grey image of the same size is `printed`, its dark pixels
// are left as they are: the streak hides print there that the page has too. Painted as the darker instead, the
// streak leaves as much of a pencil mark that it crosses as the mark's edges beside it can have hidden.
void lwcvWipeStreak(cv::Mat& image, const LwcvStreak& streak, const cv::Mat& printed = {},
                    LwcvStreakFill fill = LwcvStreakFill::Lighter);
