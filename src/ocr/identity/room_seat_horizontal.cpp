// Reads the horizontal class/seat block: ten digit columns, each with two cells of the class above two of the seat.
#include <opencv2/core.hpp>

#include <algorithm>
#include <array>
#include <numeric>

#include "foundation/check.h"
#include "ocr/grids/full_filling_probability.h"
#include "ocr/identity/cell_run.h"
#include "ocr/identity/student_room_seat.h"

namespace {

// Sizes are pixels of the joined page image, 100 to the inch.
const cv::Size kMinBlock(50, 30);
constexpr double kCaptionShare = 5.0 / 29;  // of the width, left of the digit columns
constexpr int kEdgeReach = 15;              // of the first and last column from where they should be
constexpr int kMinColumnsWidth = 100;
constexpr int kMinGap = 3;
constexpr int kMaxGap = 7;
constexpr int kMinCellWidth = 8;

// Three printed lines cross each column: above the class, between class and seat, and below the seat.
constexpr int kLineReach = 8;
constexpr int kOuterLine = 3;
constexpr int kMiddleLine = 4;
constexpr int kPaperBesideLine = 2;
constexpr int kHeightOutsideCells = 20;
constexpr std::array kSpaceAboveCell{4, 6, 13, 15};  // besides the cells above it

// Scores are grey levels of contrast, summed over the columns.
constexpr double kMinColumnsScore = 20;
constexpr double kLinesWeight = 0.025;
constexpr double kPerfectScore = 380;
constexpr double kSureQuality = 0.3;
constexpr double kQualityWeight = 0.8;
constexpr double kConfidenceWeight = 0.2;

constexpr int kDigitsPerNumber = 2;
using Values = std::array<double, kSpaceAboveCell.size() * kQvDigitCount>;

int cellWidth(const QvCellRun& columns) {
    return cvRound(static_cast<double>(columns.length - (kQvDigitCount - 1) * columns.gap) / kQvDigitCount);
}

double gapContrast(const QvRunningSum& profile, const QvCellRun& columns) {
    const int width = cellWidth(columns);
    double contrast = 0;
    for (int digit = 0; digit < kQvDigitCount - 1; ++digit) {
        const int x = cvRound(columns.start + digit * columns.pitch());
        contrast += profile.mean(x + width, columns.gap) - profile.mean(x, width);
    }
    return contrast;
}

QvCellRun fitColumns(const QvRunningSum& profile) {
    const int expected = cvRound(profile.size() * kCaptionShare);
    const int startLimit = std::min(expected + kEdgeReach, profile.size() - kMinColumnsWidth);
    QvCellRun best;
    for (int start = std::max(0, expected - kEdgeReach); start < startLimit; ++start) {
        for (int end = profile.size() - kEdgeReach; end < profile.size(); ++end) {
            for (int gap = kMinGap; gap <= kMaxGap; ++gap) {
                QvCellRun run{start, end - start, gap, kQvDigitCount};
                if (cellWidth(run) < kMinCellWidth)
                    break;
                run.score = gapContrast(profile, run);
                best.keepBetter(run);
            }
        }
    }
    return best;
}

double lineContrast(const QvRunningSum& profile, cv::Range rows) {
    const int middleLine = rows.start + rows.size() / 2 - kMiddleLine / 2;
    const std::array lines{profile.mean(rows.start, kOuterLine), profile.mean(middleLine, kMiddleLine),
                           profile.mean(rows.end - kOuterLine, kOuterLine)};
    const std::array paper{profile.mean(rows.start + kOuterLine, kPaperBesideLine),
                           profile.mean(middleLine - kPaperBesideLine, kPaperBesideLine),
                           profile.mean(middleLine + kMiddleLine, kPaperBesideLine),
                           profile.mean(rows.end - kOuterLine - kPaperBesideLine, kPaperBesideLine)};
    const auto meanOf = [](const auto& grays) {
        return std::accumulate(grays.begin(), grays.end(), 0.0) / static_cast<double>(grays.size());
    };
    return meanOf(paper) - meanOf(lines);
}

// Moves `rows` onto the outer lines and returns their contrast. Where no lines show, it stays.
double fitLines(const QvRunningSum& profile, cv::Range& rows) {
    double best = 0;
    for (int top = 0; top <= kLineReach; ++top) {
        for (int end = std::max(top + kMinBlock.height, profile.size() - kLineReach); end <= profile.size(); ++end) {
            if (const double contrast = lineContrast(profile, {top, end}); contrast > best) {
                best = contrast;
                rows = {top, end};
            }
        }
    }
    return best;
}

void measureCells(Values& values, int digit, const cv::Mat& column) {
    const int cells = kSpaceAboveCell.size();
    const int height = cvRound(static_cast<double>(column.rows - kHeightOutsideCells) / cells);
    for (int cell = 0; cell < cells; ++cell) {
        const int top = kSpaceAboveCell[cell] + cell * height;
        values[cell * kQvDigitCount + digit] =
            qvFullFillingProbability(cv::mean(column.rowRange(top, top + height))[0]);
    }
}

}  // namespace

double qvRoomSeatReadH(const cv::Mat& gray, QvRoomSeatInfo& info) {
    QV_ASSERT(gray.type() == CV_8UC1);
    if (gray.cols < kMinBlock.width || gray.rows < kMinBlock.height)
        return 0;
    const QvCellRun columns = fitColumns(QvRunningSum(qvProfile(gray, QvAxis::X)));
    if (columns.score < kMinColumnsScore)
        return 0;

    const int width = cellWidth(columns);
    double score = columns.score;
    cv::Range rows(0, gray.rows);
    Values values{};
    for (int digit = 0; digit < kQvDigitCount; ++digit) {
        const int x = std::min(columns.cellStart(digit), gray.cols - width);
        const cv::Mat column = gray.colRange(x, x + width);
        score += kLinesWeight * fitLines(QvRunningSum(qvProfile(column, QvAxis::Y)), rows);
        measureCells(values, digit, column.rowRange(rows));
    }
    qvFillValuesToDigits(info.classNumber, info.classConfidence, info.classUnsure, values.data(), kDigitsPerNumber);
    qvFillValuesToDigits(info.seatNumber, info.seatConfidence, info.seatUnsure, &values[values.size() / 2],
                         kDigitsPerNumber);
    info.locationQuality = std::min(1.0, score / kPerfectScore);
    info.locationDoubt = info.locationQuality < kSureQuality;
    return kQualityWeight * info.locationQuality +
           kConfidenceWeight * std::min(info.classConfidence, info.seatConfidence);
}
