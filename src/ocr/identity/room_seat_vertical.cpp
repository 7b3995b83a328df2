// Reads the vertical class/seat block: the seat above the class, each with ten rows of two cells, 9 at the top.
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cstdlib>

#include "foundation/check.h"
#include "ocr/grids/full_filling_probability.h"
#include "ocr/identity/cell_run.h"
#include "ocr/identity/student_room_seat.h"

namespace {

// Where a section's rows may begin and end, in shares of the block's height.
struct Section {
    std::array<double, 2> top;
    std::array<double, 2> bottom;
};
constexpr Section kClassSection{{0.50, 0.53}, {0.89, 0.92}};
constexpr Section kSeatSection{{0, 0.03}, {0.39, 0.42}};

// Sizes are pixels of the joined page image, 100 to the inch.
const cv::Size kMinBlock(20, 60);
constexpr int kMinGap = 2;
constexpr int kMaxGap = 7;
constexpr int kUsualGap = 4;
constexpr int kMinCellHeight = 8;

// A row spans the inside of the frame, which is found anew for each: the block is too tall to be upright.
constexpr std::array<float, 7> kSideTaps{1, 1, 1, 0, -1, -1, -1};
constexpr double kSideGain = 6;
constexpr int kSideSmoothing = 25;
constexpr int kMinSpan = 26;
constexpr int kUsualSpan = 29;
constexpr int kUsualSide = 5;
constexpr int kSpanOutsideCells = 5;
constexpr int kSpanAllowance = 7;  // pixels off the usual span, and off the usual place, that cost nothing

// Scores are grey levels of contrast.
constexpr double kPerfectScore = 128;  // of both sections together
constexpr double kSureQuality = 0.15;
constexpr double kUnsureBelow = 0.2;
constexpr double kQualityWeight = 0.6;
constexpr double kConfidenceWeight = 0.2;  // of each section

constexpr int kDigitsPerNumber = 2;
using Values = std::array<double, std::size_t{kDigitsPerNumber} * kQvDigitCount>;

int cellHeight(const QvCellRun& rows) {
    return cvRound(static_cast<double>(rows.length - (kQvDigitCount - 1) * rows.gap) / kQvDigitCount);
}

QvCellRun fitRows(const cv::Mat1s& profile, const Section& section) {
    const auto pixels = [&](const auto& shares) {
        return std::pair(cvRound(shares[0] * profile.cols), cvRound(shares[1] * profile.cols));
    };
    const auto [firstTop, lastTop] = pixels(section.top);
    const auto [firstBottom, lastBottom] = pixels(section.bottom);
    const int usualTop = (firstTop + lastTop) / 2;
    QvCellRun best{usualTop, (firstBottom + lastBottom) / 2 - usualTop, kUsualGap, kQvDigitCount};
    for (int top = firstTop; top <= lastTop; ++top) {
        for (int bottom = firstBottom; bottom <= lastBottom; ++bottom) {
            for (int gap = kMinGap; gap <= kMaxGap; ++gap) {
                QvCellRun run{top, bottom - top, gap, kQvDigitCount};
                if (cellHeight(run) < kMinCellHeight)
                    break;
                run.score = run.totalEdgeStrength(profile, cellHeight(run)) / kQvCellEdgeGain / kQvDigitCount;
                best.keepBetter(run);
            }
        }
    }
    return best;
}

// `darkening` has a value for each column of one row of cells.
cv::Range fitSpan(const std::vector<double>& darkening) {
    const auto width = static_cast<int>(darkening.size());
    cv::Range best(kUsualSide, width - kUsualSide);
    double bestScore = 0;
    for (int span = kMinSpan; span <= width - 2; ++span) {
        for (int left = 1; left < width - span; ++left) {
            const double score = (darkening[left + span - 1] - darkening[left]) / kSideGain +
                                 (kSpanAllowance - std::abs(span - kUsualSpan)) +
                                 (kSpanAllowance - std::abs((width - span) / 2 - left));
            if (score > bestScore) {
                bestScore = score;
                best = {left, left + span};
            }
        }
    }
    return best;
}

Values measureCells(const cv::Mat& gray, const cv::Mat& sides, const QvCellRun& rows) {
    Values values{};
    const int height = cellHeight(rows);
    for (int row = 0; height > 0 && row < kQvDigitCount; ++row) {
        const cv::Range ys = cv::Range(0, height) + std::min(rows.cellStart(row), gray.rows - height);
        const cv::Range span = fitSpan(qvLineMeans(sides.rowRange(ys), QvAxis::X));
        const int width = (span.size() - kSpanOutsideCells) / 2;
        const auto fill = [&](int x) { return qvFullFillingProbability(cv::mean(gray(ys, {x, x + width}))[0]); };
        const int digit = kQvDigitCount - 1 - row;
        values[digit] = fill(span.start + 1);
        values[kQvDigitCount + digit] = fill(span.end - 1 - width);
    }
    return values;
}

void readNumber(std::wstring& text, double& confidence, bool& unsure, const Values& values) {
    qvFillValuesToDigits(text, confidence, unsure, values.data(), kDigitsPerNumber);
    // Cells this small lead by less than the usual limit asks for.
    unsure = confidence < kUnsureBelow;
}

}  // namespace

double qvRoomSeatReadV(const cv::Mat& gray, QvRoomSeatInfo& info) {
    QV_ASSERT(gray.type() == CV_8UC1);
    if (gray.cols < kMinBlock.width || gray.rows < kMinBlock.height)
        return 0;
    const cv::Mat1s profile = qvProfile(qvDarkening(gray, QvAxis::Y), QvAxis::Y);
    cv::Mat smooth;
    cv::blur(gray, smooth, qvAlong(QvAxis::Y, kSideSmoothing));
    const cv::Mat sides = qvFilterAlong(smooth, QvAxis::X, kSideTaps, CV_16S);

    const QvCellRun classRows = fitRows(profile, kClassSection);
    const QvCellRun seatRows = fitRows(profile, kSeatSection);
    readNumber(info.classNumber, info.classConfidence, info.classUnsure, measureCells(gray, sides, classRows));
    readNumber(info.seatNumber, info.seatConfidence, info.seatUnsure, measureCells(gray, sides, seatRows));
    info.locationQuality = std::min(1.0, (classRows.score + seatRows.score) / kPerfectScore);
    info.locationDoubt = info.locationQuality < kSureQuality;
    return kConfidenceWeight * info.classConfidence + kQualityWeight * info.locationQuality +
           kConfidenceWeight * info.seatConfidence;
}
