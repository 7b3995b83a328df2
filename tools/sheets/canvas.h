// White paper to put ink on. Callers work in joined-page pixels, whatever the resolution of the picture.
#pragma once

#include <opencv2/core/mat.hpp>

#include <optional>
#include <string_view>
#include <vector>

#include "sheets/dice.h"
#include "sheets/typeface.h"

namespace sheets {

// The colour that the ink leaves on white paper, in BGR order.
struct Ink {
    int blue;
    int green;
    int red;
};

constexpr Ink grayInk(int level) {
    return {level, level, level};
}

constexpr Ink kPrint = grayInk(20);

enum class Face { Sans, Bold, Serif };
enum class Align { Left, Center };

struct Type {
    double size = 12;
    Face face = Face::Sans;
    Align align = Align::Left;
    std::optional<Ink> ink = {};  // none: the form's print
};

using Stroke = std::vector<cv::Point2d>;

struct Nib {
    double width;
    Ink ink;
    double grain = 0;  // the most of the ink that a speck of the stroke may lack
};

inline cv::Point2d centerOf(cv::Rect2d rect) {
    return (rect.tl() + rect.br()) / 2;
}

class Canvas {
public:
    // `print` is the colour of everything that the form prints.
    Canvas(cv::Size size, int zoom, Ink print = kPrint);

    const cv::Mat3b& picture() const { return picture_; }

    void fill(cv::Rect2d rect) { fill(rect, print_); }
    void fill(cv::Rect2d rect, Ink ink);

    // The border lies inside the rectangle.
    void frame(cv::Rect2d rect, double weight);

    // A circle's outline, or an oval's of `radii` across and down, which lies inside it.
    void ring(cv::Point2d center, double radius, double weight) { ring(center, {radius, radius}, weight); }
    void ring(cv::Point2d center, cv::Size2d radii, double weight);

    // `at` is half-way up the line, at its left end or its middle. Returns the line's width.
    double text(std::wstring_view text, cv::Point2d at, const Type& type = {});

    // Stretches a grid of modules, non-zero for dark, over the rectangle.
    void modules(const cv::Mat1b& modules, cv::Rect rect);

    void draw(const Stroke& stroke, const Nib& nib, Dice& dice);

private:
    void stamp(const cv::Mat1b& coverage, cv::Point origin, Ink ink);

    int zoom_;
    Ink print_;
    cv::Mat3b picture_;
    std::vector<Typeface> typefaces_;  // by Face
};

}  // namespace sheets
