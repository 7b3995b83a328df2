// Fits the digit cells into the frame of a student-number grid: the columns, then the rows, then their slant.
#include <algorithm>
#include <cstdlib>
#include <numeric>

#include "ocr/grids/blocks_param.h"
#include "ocr/grids/full_filling_probability.h"
#include "ocr/identity/cell_run.h"
#include "ocr/identity/student_number.h"
#include "ocr/identity/student_number_frame.h"

namespace {

// Where the digit rows lie, in shares of the frame's height.
constexpr double kDigitsTop = 0.26;
constexpr double kDigitsHeight = 0.69;

// Pixels of the joined page image; each pixel off what is usual costs one grey level of score.
constexpr QvSearchRange kLeftMargin{0, 25, 8, -1};
constexpr QvSearchRange kRightEnd{-25, -1, -8, -1};  // from the frame's width
constexpr QvSearchRange kColumnGap{3, 14, 10, -1};
constexpr QvSearchRange kRowsShift = QvSearchRange::around(0, 25, -1);
constexpr QvSearchRange kRowGap{3, 7, 4, -1};
constexpr int kMinCellWidth = 15;
constexpr int kMinCellHeight = 6;
constexpr int kMaxRowProfileWidth = 100;  // more would blur the rows of a slanting grid
constexpr int kCellMargin = 1;
constexpr int kWidthPerSlant = 25;

// The first and last rows tell the right fit from one that is a whole row off.
constexpr int kOuterRowExtraWeight = 2;

// Scores are grey levels of contrast.
constexpr double kMinFitScore = 1;
constexpr double kPerfectFitScore = 140;  // of both axes together
constexpr double kSureQuality = 0.4;
constexpr double kQualityWeight = 0.8;
constexpr double kConfidenceWeight = 0.2;

QvCellRun fitColumns(const cv::Mat1s& profile, int count) {
    const QvSearchRange right = kRightEnd.from(profile.cols);
    QvCellRun best;
    for (int start = kLeftMargin.minVal; start <= kLeftMargin.maxVal; ++start) {
        for (int end = right.minVal; end <= right.maxVal; ++end) {
            for (int gap = kColumnGap.minVal; gap <= kColumnGap.maxVal; ++gap) {
                QvCellRun run{start, end - start, gap, count};
                const int width = cvRound(run.pitch() - gap);
                if (width < kMinCellWidth)
                    break;
                run.score = run.totalEdgeStrength(profile, width) / kQvCellEdgeGain / count +
                            kLeftMargin.preference(start) + kColumnGap.preference(gap) + right.preference(end);
                best.keepBetter(run);
            }
        }
    }
    return best;
}

double rowContrast(const cv::Mat1s& profile, const QvCellRun& run, int height) {
    const int outer = run.edgeStrength(profile, 0, height) + run.edgeStrength(profile, kQvDigitCount - 1, height);
    const double total = run.totalEdgeStrength(profile, height) + kOuterRowExtraWeight * outer;
    return total / (kQvDigitCount + 2 * kOuterRowExtraWeight) / kQvCellEdgeGain;
}

QvCellRun fitRows(const cv::Mat1s& profile, cv::Range expected) {
    const QvSearchRange top = kRowsShift.from(expected.start);
    const QvSearchRange bottom = kRowsShift.from(expected.end);
    QvCellRun best;
    for (int start = std::max(top.minVal, 0); start <= top.maxVal; ++start) {
        for (int end = std::max(bottom.minVal, start + 1); end <= std::min(bottom.maxVal, profile.cols); ++end) {
            for (int gap = kRowGap.minVal; gap <= kRowGap.maxVal; ++gap) {
                QvCellRun run{start, end - start, gap, kQvDigitCount};
                const int height = cvRound(run.pitch()) - gap;
                if (height < kMinCellHeight)
                    break;
                run.score = rowContrast(profile, run, height) + top.preference(start) + bottom.preference(end) +
                            kRowGap.preference(gap);
                best.keepBetter(run);
            }
        }
    }
    return best;
}

int cellSize(const QvCellRun& run) {
    return cvRound(run.pitch()) - run.gap + 2 * kCellMargin;
}

struct CellGrid {
    QvCellRun columns;
    QvCellRun rows;
    cv::Size frame;

    // The rows drop by `slant` pixels across the grid. The cell is moved up and left by `margin`.
    cv::Rect cell(int column, int row, int slant, int margin) const {
        return placed(column, row, margin,
                      [&](int fromCentre) { return static_cast<double>(fromCentre * slant) / columns.length; });
    }

    // A cell while `slant` is being tried: its drop comes from the drop per pixel, which is rounded first, so that
    // a drop of a half may round the other way than that of the cell kept.
    cv::Rect trialCell(int column, int row, int slant) const {
        const double slope = static_cast<double>(slant) / columns.length;
        return placed(column, row, 0, [slope](int fromCentre) { return fromCentre * slope; });
    }

private:
    template <typename Drop>
    cv::Rect placed(int column, int row, int margin, const Drop& drop) const {
        const cv::Size size(cellSize(columns), cellSize(rows));
        const int x = std::clamp(columns.cellStart(column) - margin, 0, frame.width - size.width);
        const int y = rows.cellStart(row) + cvRound(drop(x - (columns.start + columns.length / 2))) - margin;
        return {{x, std::clamp(y, 0, frame.height - size.height)}, size};
    }
};

double slantScore(const cv::Mat1s& darkening, const CellGrid& grid, int slant) {
    double sum = 0;
    for (int column = 0; column < grid.columns.count; ++column) {
        for (int row = 0; row < kQvDigitCount; ++row) {
            const cv::Rect cell = grid.trialCell(column, row, slant);
            const auto meanOfRow = [&](int y) {
                const short* first = darkening[y] + cell.x;
                return static_cast<double>(std::accumulate(first, first + cell.width, 0)) / cell.width;
            };
            sum += meanOfRow(cell.y) - meanOfRow(cell.br().y - 1);
        }
    }
    return sum / kQvCellEdgeGain / grid.columns.count / kQvDigitCount - std::abs(slant);
}

int fitSlant(const cv::Mat1s& darkening, const CellGrid& grid) {
    const int steepest = grid.columns.length / kWidthPerSlant;
    int best = 0;
    double bestScore = 0;
    for (int slant = -steepest; slant <= steepest; ++slant) {
        if (const double score = slantScore(darkening, grid, slant); score > bestScore) {
            bestScore = score;
            best = slant;
        }
    }
    return best;
}

std::vector<std::vector<cv::Rect>> cellsOf(const CellGrid& grid, int slant) {
    std::vector<std::vector<cv::Rect>> cells(grid.columns.count);
    for (int column = 0; column < grid.columns.count; ++column) {
        for (int row = 0; row < kQvDigitCount; ++row)
            cells[column].push_back(grid.cell(column, row, slant, kCellMargin));
    }
    return cells;
}

cv::Range middleOf(const QvCellRun& columns) {
    const int width = std::min(columns.length, kMaxRowProfileWidth);
    return cv::Range(0, width) + (columns.start + (columns.length - width) / 2);
}

}  // namespace

double qvStudentNumberFitCandidate(QvStudentNumberInfo& work, const cv::Mat& image, int count) {
    const cv::Range digitRows =
        cv::Range(0, static_cast<int>(kDigitsHeight * image.rows)) + static_cast<int>(kDigitsTop * image.rows);
    if (digitRows.empty())
        return 0;
    const QvCellRun columns =
        fitColumns(qvDarkening(qvProfile(image.rowRange(digitRows), QvAxis::X), QvAxis::X), count);
    if (columns.score < kMinFitScore || cellSize(columns) > image.cols)
        return 0;
    const cv::Mat1s darkening = qvDarkening(image, QvAxis::Y);
    const QvCellRun rows = fitRows(qvProfile(darkening.colRange(middleOf(columns)), QvAxis::Y), digitRows);
    if (rows.score < kMinFitScore)
        return 0;

    const CellGrid grid{columns, rows, image.size()};
    work.itemPos = cellsOf(grid, fitSlant(darkening, grid));
    work.manualPosition = false;
    work.locationQuality = std::min(1.0, (rows.score + columns.score) / kPerfectFitScore);
    work.locationDoubt = work.locationQuality < kSureQuality;
    qvStudentNumberReadColumns(work, image);
    return kConfidenceWeight * work.confidence + kQualityWeight * work.locationQuality;
}
