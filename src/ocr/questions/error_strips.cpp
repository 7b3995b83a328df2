// Finds the strips of an error-registry form by their rulings.
#include <opencv2/imgproc.hpp>

#include <array>
#include <optional>

#include "foundation/check.h"
#include "ocr/grids/axis.h"
#include "ocr/grids/masks.h"
#include "ocr/grids/rects.h"
#include "ocr/questions/error_grid.h"

namespace {

// Sizes are pixels of the joined page image, 100 to the inch.
constexpr std::array kLineTaps{0.16F, 0.18F, 0.16F, -0.25F, -0.5F, -0.25F, 0.16F, 0.18F, 0.16F};
constexpr int kLineSmoothing = 5;
constexpr int kMinLineContrast = 50;  // grey levels
constexpr int kLineClosing = 3;
constexpr int kMinRulingLength = 45;
constexpr int kMinDividerLength = 11;
constexpr int kRulingThickness = 3;
constexpr int kDividerThickness = 2;
constexpr int kMinStripHeight = 15;
constexpr int kMaxStripHeight = 50;

// Shares of the page's width.
constexpr QvRulingLimits kRulingLimits{.clearBelow = 0.125, .ruledAbove = 0.25};
constexpr std::array kLeftEdgeWithin{0.16, 0.3};
constexpr std::array kRightEdgeWithin{0.76, 0.9};

// Means of a line mask, 255 for an unbroken line.
constexpr int kMinDividerInk = 64;
constexpr double kMinStripScore = 100;
constexpr int kMaxMissingDividers = 4;
constexpr int kLinesOfStrip = kQvErrorGridCells + 3;  // the dividers, the top and the bottom

cv::Mat linesAlong(const cv::Mat& gray, QvAxis direction, int minLength) {
    cv::Mat smooth;
    cv::GaussianBlur(gray, smooth, qvAlong(direction, kLineSmoothing), 0);
    cv::Mat lines = qvMaskAbove(qvFilterAlong(smooth, qvAcross(direction), kLineTaps, CV_8U), kMinLineContrast);
    qvCloseMask(lines, qvAlong(direction, kLineClosing));
    qvOpenMask(lines, qvAlong(direction, minLength), QvOutside::Blank);
    return lines;
}

// The lines of one table row, column by column.
class TableRow {
public:
    TableRow(const cv::Mat& rulings, const cv::Mat& dividers)
        : dividers_(qvProfile(dividers.rowRange(kRulingThickness, dividers.rows - kRulingThickness), QvAxis::X)),
          top_(cv::Mat(qvLineMeans(rulings.rowRange(0, kRulingThickness), QvAxis::X))),
          bottom_(cv::Mat(qvLineMeans(rulings.rowRange(rulings.rows - kRulingThickness, rulings.rows), QvAxis::X))) {}

    std::vector<int> dividersWithin(const std::array<double, 2>& shares) const {
        std::vector<int> columns;
        for (int x = cvRound(shares[0] * dividers_.size()); x < cvRound(shares[1] * dividers_.size()); ++x) {
            if (dividers_.sum(x, 1) >= kMinDividerInk)
                columns.push_back(x);
        }
        return columns;
    }

    double stripScore(int left, int width) const {
        const double pitch = static_cast<double>(width - kDividerThickness) / kQvErrorGridCells;
        double sum = dividers_.mean(left + width - kDividerThickness, kDividerThickness);
        int missing = 0;
        for (int cell = 0; cell < kQvErrorGridCells; ++cell) {
            const double ink = dividers_.mean(cvRound(left + cell * pitch), kDividerThickness);
            if (ink < kMinDividerInk)
                ++missing;
            else
                sum += ink;
        }
        sum += top_.mean(left, width) + bottom_.mean(left, width);
        return missing > kMaxMissingDividers ? 0 : sum / kLinesOfStrip;
    }

private:
    QvRunningSum dividers_;
    QvRunningSum top_;
    QvRunningSum bottom_;
};

std::optional<cv::Rect> stripIn(const TableRow& row, cv::Range rows) {
    const std::vector<int> rightEdges = row.dividersWithin(kRightEdgeWithin);
    cv::Rect best;
    double bestScore = 0;
    for (const int left : row.dividersWithin(kLeftEdgeWithin)) {
        for (const int right : rightEdges) {
            const int width = right - left + 1;
            if (const double score = row.stripScore(left, width); score > bestScore) {
                bestScore = score;
                best = {left, rows.start, width, rows.size()};
            }
        }
    }
    return bestScore >= kMinStripScore ? std::optional(best) : std::nullopt;
}

}  // namespace

void qvFindErrorGridsInArea(const cv::Mat& gray, std::vector<cv::Rect>& strips) {
    QV_ASSERT(! gray.empty());
    QV_ASSERT(gray.type() == CV_8UC1);
    const cv::Mat rulings = linesAlong(gray, QvAxis::X, kMinRulingLength);
    const cv::Mat dividers = linesAlong(gray, QvAxis::Y, kMinDividerLength);
    // Each ruling has two edges. A strip reaches from the top of one ruling to the bottom of the next.
    const std::vector<int> edges = qvRulingEdges(rulings, kRulingLimits, false);
    for (std::size_t top = 0; top + 3 < edges.size(); top += 2) {
        const cv::Range rows(edges[top], edges[top + 3]);
        if (rows.size() < kMinStripHeight || rows.size() > kMaxStripHeight)
            continue;
        if (const auto strip = stripIn(TableRow(rulings.rowRange(rows), dividers.rowRange(rows)), rows))
            strips.push_back(*strip);
    }
}

void qvFindErrorGrids(const cv::Mat& gray, const std::vector<cv::Rect>& areas, std::vector<cv::Rect>& strips) {
    QV_ASSERT(gray.type() == CV_8UC1);
    strips.clear();
    for (cv::Rect area : areas) {
        if (! qvIntersectRect(area, {{}, gray.size()}, area))
            continue;
        std::vector<cv::Rect> found;
        qvFindErrorGridsInArea(gray(area), found);
        for (const cv::Rect& strip : found)
            strips.push_back(strip + area.tl());
    }
}
