#include "ocr/identity/paper_number_box.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

#include "foundation/check.h"
#include "imaging/classifiers/model_files.h"
#include "imaging/image_helpers.h"
#include "ocr/grids/find_rect_box.h"
#include "ocr/grids/masks.h"
#include "platform/system.h"

namespace {

constexpr int kDigitClasses = 10;

// Shares of the box's width and height.
const cv::Rect2d kAbsentSquare(0.16, 0.565, 0.18, 0.3);
const cv::Rect2d kDigitArea(0.52, 0.12, 0.45, 0.74);
constexpr double kMinRuleHeight = 0.9;

// Pixels.
constexpr int kMinRuleWidth = 45;
const cv::Size kNeighbours(3, 3);
const cv::Size kMinAbsentSquare(15, 5);
constexpr int kMinAreaHeight = 18;
constexpr int kMinDigitSide = 5;
constexpr int kCutReach = 2;

// Shares of ink.
constexpr double kMinEdgeInk = 0.05;
constexpr double kMaxCutInk = 0.1;
constexpr double kEmptySquareInk = 0.15;

constexpr double kFilledFrom = 0.5;
constexpr double kUnsureFillFrom = 0.4;
constexpr double kUnsureFillTo = 0.6;

// The confidence is made of the weakest digit's score and of how well the box keeps to the layout.
constexpr double kDigitWeight = 0.2;
constexpr double kLayoutWeight = 0.8;
constexpr double kLayoutBase = 0.9;
constexpr double kAbsentSquareBonus = 0.1;
constexpr double kPenaltyPerDigit = 0.3;
constexpr double kSureFrom = 0.5;
constexpr double kTooSmall = -1;

LwcvClassifierSvm digitClassifier(kDigitClasses, lwcvMakeGlyphFeature());

cv::Rect partOf(cv::Size box, const cv::Rect2d& shares) {
    return {cvRound(shares.x * box.width), cvRound(shares.y * box.height), cvRound(shares.width * box.width),
            cvRound(shares.height * box.height)};
}

double inkShare(const cv::Mat& mask) {
    return cv::countNonZero(mask) / static_cast<double>(mask.total());
}

cv::Mat withoutRules(const cv::Mat& binary) {
    cv::Mat horizontal = binary.clone();
    qvCloseMask(horizontal, kNeighbours, QvOutside::Blank);
    cv::Mat vertical = horizontal.clone();
    qvOpenMask(horizontal, {kMinRuleWidth, 1}, QvOutside::Ignored);
    qvOpenMask(vertical, {1, cvRound(kMinRuleHeight * binary.rows) | 1}, QvOutside::Ignored);
    cv::Mat rules = horizontal | vertical;
    qvDilateMask(rules, kNeighbours);
    return binary & ~rules;
}

// False when no square is printed; the pupil then counts as present.
bool readAbsentSquare(QvFillResult& fill, const cv::Mat& binary, const cv::Mat& ink) {
    fill.pos = partOf(ink.size(), kAbsentSquare);
    cv::Rect square = fill.pos;
    if (! qvShrinkRectToLines(ink, square, kMinEdgeInk) || square.width < kMinAbsentSquare.width ||
        square.height < kMinAbsentSquare.height) {
        fill.filled = fill.unsure = false;
        fill.probability = 0.5;
        return false;
    }
    const double fullness = (inkShare(binary(square)) - kEmptySquareInk) / (1 - kEmptySquareInk);
    fill.pos = square;
    fill.filled = fullness >= kFilledFrom;
    fill.probability = std::abs(fullness - kFilledFrom) * 2;
    fill.unsure = fullness >= kUnsureFillFrom && fullness <= kUnsureFillTo;
    return true;
}

cv::Rect findDigitArea(const cv::Mat& ink) {
    cv::Rect area = partOf(ink.size(), kDigitArea);
    qvShrinkRectToLines(ink, area, kMinEdgeInk);
    if (area.height >= kMinAreaHeight)
        return area;
    if (area.y < (ink.rows - area.height) / 2)
        area.y -= kMinAreaHeight - area.height;
    area.height = kMinAreaHeight;
    return area & cv::Rect({}, ink.size());
}

// The clearest column near `nominal`; the later one wins a tie.
int cutNear(const cv::Mat& line, int nominal) {
    int cut = std::min(nominal, line.cols);
    double least = kMaxCutInk;
    for (int x = std::max(nominal - kCutReach, 0); x <= std::min(nominal + kCutReach, line.cols - 1); ++x) {
        if (const double share = inkShare(line.col(x)); share <= least) {
            least = share;
            cut = x;
        }
    }
    return cut;
}

std::vector<cv::Mat> cutIntoDigits(const cv::Mat& line, int numLength) {
    std::vector<cv::Mat> digits;
    const int step = cvRound(static_cast<double>(line.cols) / numLength);
    for (int start = 0; start < line.cols - kMinDigitSide;) {
        const int cut = cutNear(line, start + step);
        if (cut - start < kMinDigitSide)
            break;
        const cv::Mat strip = line.colRange(start, cut);
        if (cv::Rect bounds; lwcvNonZeroBoundingRect(strip, bounds) && bounds.height >= kMinDigitSide)
            digits.push_back(strip(bounds));
        start = cut;
    }
    return digits;
}

// Returns the lowest score of a digit.
double readDigits(std::wstring& number, const std::vector<cv::Mat>& digits) {
    number.clear();
    double minScore = 1;
    for (const cv::Mat& digit : digits) {
        std::vector<LwcvClassResult> results;
        const bool read = digitClassifier.predict(results, digit) && results[0].classIndex >= 0 &&
                          results[0].classIndex < kDigitClasses;
        number += read ? static_cast<wchar_t>(L'0' + results[0].classIndex) : L'?';
        minScore = read ? std::min(minScore, results[0].score) : 0;
    }
    return minScore;
}

}  // namespace

bool qvPaperNumberBoxInit() {
    return qvLoadSvmModel(digitClassifier, qvGetModuleFolder() + L"printing_number.xml", L"试卷编号");
}

bool qvPaperNumberBoxDiscern(QvPrintedNumberInfo& printed, QvFillResult& absent, const cv::Mat& gray,
                             const std::vector<cv::Rect>& boxes, int numLength) {
    QV_ASSERT(! gray.empty());
    QV_ASSERT(gray.type() == CV_8UC1);
    QV_ASSERT(numLength > 0);
    double best = 0;
    for (const cv::Rect& box : boxes) {
        QvPrintedNumberInfo number;
        QvFillResult fill;
        if (qvPaperNumberBoxRead(fill, number, gray(box), numLength) <= best)
            continue;
        best = number.confidence;
        printed = number;
        printed.pos = box;
        printed.locationQuality = 1;
        printed.locationDoubt = false;
        absent = fill;
        absent.pos += box.tl();
        absent.kind = QV_FILL_IN_PAPER_NUMBER_BOX;
    }
    return best > 0;
}

double qvPaperNumberBoxRead(QvFillResult& fill, QvPrintedNumberInfo& number, const cv::Mat& gray, int numLength) {
    QV_ASSERT(! gray.empty());
    QV_ASSERT(gray.type() == CV_8UC1);
    QV_ASSERT(numLength > 0);
    cv::Mat binary;
    cv::threshold(gray, binary, 0, 255, cv::THRESH_BINARY_INV | cv::THRESH_OTSU);
    const cv::Mat ink = withoutRules(binary);
    const double bonus = readAbsentSquare(fill, binary, ink) ? kAbsentSquareBonus : 0;

    const cv::Rect area = findDigitArea(ink);
    if (area.width / kMinDigitSide < numLength || area.height < kMinDigitSide)
        return kTooSmall;
    const double minScore = readDigits(number.number, cutIntoDigits(ink(area), numLength));
    const int miscount = std::abs(static_cast<int>(number.number.size()) - numLength);
    number.confidence = minScore * kDigitWeight + (kLayoutBase - miscount * kPenaltyPerDigit + bonus) * kLayoutWeight;
    number.unsure = number.confidence < kSureFrom;
    return number.confidence;
}
