// A pupil filling in printed bubbles.
#pragma once

#include <vector>

#include "sheets/canvas.h"

namespace sheets {

class Pencil {
public:
    Pencil(Canvas& canvas, Dice dice, bool sloppy);

    void fill(cv::Rect2d bubble);

    // A round bubble, filled up to its outline as a pupil does it: a little off the middle, a little short of or
    // over the outline, and now and then with one side left bare.
    void fillRound(cv::Rect2d bubble);

    // Fills the chosen bubbles of one question. A sloppy pupil may have tried another first and rubbed it out.
    void choose(const std::vector<cv::Rect>& bubbles, const std::vector<size_t>& chosen, bool round = false);

private:
    void shade(cv::Rect2d area, int gray);
    void shadeDisc(cv::Point2d center, double radius, double width, int gray, double aspect = 1);

    Canvas& canvas_;
    Dice dice_;
    bool sloppy_;
    int usualGray_;
};

}  // namespace sheets
