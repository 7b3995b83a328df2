// One person's handwriting: digits, correction symbols and lines of working.
#pragma once

#include <string_view>

#include "sheets/canvas.h"

namespace sheets {

class Pen {
public:
    Pen(Canvas& canvas, Dice dice, Ink ink);

    // A digit, ".", "-" or a correction symbol, filling the box. Anything else leaves it blank.
    void glyph(std::wstring_view name, cv::Rect2d box);

    // Side by side, somewhere near the middle of a printed cell.
    void number(std::wstring_view digits, cv::Rect2d cell);

    // A few lines of an answer.
    void working(cv::Rect2d area);

private:
    Canvas& canvas_;
    Dice dice_;
    Nib nib_;
    double slant_;
};

}  // namespace sheets
