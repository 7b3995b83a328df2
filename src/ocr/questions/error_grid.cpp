#include "ocr/questions/error_grid.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

#include "foundation/check.h"
#include "ocr/grids/axis.h"
#include "ocr/grids/masks.h"
#include "ocr/grids/rects.h"

namespace {

// Sizes are pixels of the joined page image, 100 to the inch.
const cv::Size kMinStrip(101, 11);
constexpr int kLineThickness = 2;
constexpr int kSideReach = 2;        // of a divider's edge from where it should be
constexpr int kRulingReach = 5;      // of a ruling's inner edge from the strip's outline
constexpr double kMinEdgeStep = 10;  // grey levels

// Ink is what is dark, or darker than its surroundings without being as light as paper.
constexpr int kSurelyInk = 100;
constexpr int kLightestInk = 200;
constexpr int kInkWindow = 9;
constexpr int kInkContrast = 28;

// A stroke counts by its height or, when taller than the printed item number, by touching the top or bottom.
constexpr int kHeightOfNoScore = 9;
constexpr double kHeightPerScore = 16;
constexpr int kPrintedHeight = 10;
constexpr double kBorderReach = 3;

constexpr double kFilled = 0.5;
constexpr double kUnsureAbove = 0.4;
constexpr double kUnsureBelow = 0.6;

// The steps in brightness from each column (X) or row (Y) to the next, within one part of the page.
class Steps {
public:
    Steps(const cv::Mat& gray, const cv::Rect& part, QvAxis axis) {
        const cv::Rect clipped = qvClipRect(part, gray.size());
        origin_ = axis == QvAxis::X ? clipped.x : clipped.y;
        if (! clipped.empty())
            means_ = qvLineMeans(gray(clipped), axis);
    }

    // Where the paper begins after a line, between `first` and `last`. Ties go inwards.
    int paperStart(int first, int last, int fallback) const {
        double steepest = kMinEdgeStep;
        for (int at = first; at <= last; ++at) {
            if (rise(at) >= steepest) {
                steepest = rise(at);
                fallback = at;
            }
        }
        return fallback;
    }

    // Where the next line begins.
    int paperEnd(int first, int last, int fallback) const {
        double steepest = kMinEdgeStep;
        for (int at = first; at <= last; ++at) {
            if (-rise(at) > steepest) {
                steepest = -rise(at);
                fallback = at;
            }
        }
        return fallback;
    }

private:
    double rise(int at) const {
        const int index = at - origin_;
        return 0 < index && index < std::ssize(means_) ? means_[index] - means_[index - 1] : 0;
    }

    int origin_ = 0;
    std::vector<double> means_;
};

cv::Rect cellInterior(const cv::Mat& gray, const cv::Rect& strip, const Steps& columns, int index) {
    const int divider = strip.x + cvRound(index * (strip.width - kLineThickness) / double{kQvErrorGridCells});
    const int width = cvRound((strip.width - (kQvErrorGridCells + 1) * kLineThickness) / double{kQvErrorGridCells});
    const int left = columns.paperStart(divider, divider + kLineThickness + kSideReach, divider + kLineThickness);
    const int right = columns.paperEnd(left + width - kSideReach, left + width + kSideReach, left + width);

    const Steps rows(gray, {left, strip.y - 1, right - left, strip.height + 2}, QvAxis::Y);
    const int top = rows.paperStart(strip.y, strip.y + kRulingReach, strip.y + kLineThickness);
    const int bottom = rows.paperEnd(std::max(strip.br().y - kRulingReach, top + 1), strip.br().y,
                                     top + strip.height - 2 * kLineThickness);
    return qvClipRect(qvGrowRect({left, top, right - left, bottom - top}, -1), gray.size());
}

void readCell(QvErrorGridCell& cell, const cv::Mat& gray) {
    const double score = qvErrorGridCellScore(gray(cell.pos));
    cell.filled = score >= kFilled;
    cell.unsure = kUnsureAbove < score && score < kUnsureBelow;
    cell.confidence = 2 * std::abs(score - kFilled);
}

double strokeScore(const cv::Rect& stroke, int cellHeight) {
    const double byHeight = (stroke.height - kHeightOfNoScore) / kHeightPerScore;
    const int borderDistance = std::min(stroke.y, cellHeight - stroke.br().y);
    return stroke.height > kPrintedHeight ? std::max(byHeight, 1 - borderDistance / kBorderReach) : byHeight;
}

}  // namespace

void qvErrorGridDiscern(const cv::Mat& gray, QvErrorGridInfo& grid) {
    QV_ASSERT(gray.type() == CV_8UC1);
    grid.cells.assign(kQvErrorGridCells, {});
    const cv::Rect& strip = grid.pos;
    if (! qvRectInside(strip, gray.size()) || strip.width < kMinStrip.width || strip.height < kMinStrip.height)
        return;
    const Steps columns(gray, {0, strip.y, gray.cols, strip.height}, QvAxis::X);
    for (int index = 0; index < kQvErrorGridCells; ++index) {
        QvErrorGridCell& cell = grid.cells[index];
        cell.pos = cellInterior(gray, strip, columns, index);
        if (! cell.pos.empty())
            readCell(cell, gray);
    }
}

double qvErrorGridCellScore(const cv::Mat& cell) {
    const cv::Mat ink = (qvInkMask(cell, kInkWindow, kInkContrast) | (cell <= kSurelyInk)) & (cell <= kLightestInk);
    std::vector<std::vector<cv::Point>> strokes;
    cv::findContours(ink, strokes, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    double score = 0;
    for (const auto& stroke : strokes) {
        if (cv::contourArea(stroke) >= 1)
            score = std::max(score, strokeScore(cv::boundingRect(stroke), cell.rows));
    }
    return std::min(score, 1.0);
}
