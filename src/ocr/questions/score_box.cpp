#include "ocr/questions/score_box.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <climits>
#include <optional>
#include <utility>

#include "foundation/check.h"
#include "foundation/log.h"
#include "imaging/classifiers/model_files.h"
#include "imaging/image_helpers.h"
#include "ocr/grids/inked_over.h"
#include "ocr/grids/rects.h"
#include "platform/system.h"

namespace {

constexpr wchar_t kHalfPoint = L'+';
constexpr wchar_t kNothing = L'_';
constexpr std::wstring_view kCharacters = L"0123456789-X";  // by class; any other class is nothing

const cv::Vec3b kMeanColor(160, 160, 170);

constexpr int kMinDoubleBoxWidth = 20;  // pixels
constexpr double kHalfShare = 0.53;     // of a double box's width: the halves overlap
constexpr double kCrossedOutFactor = 0.6;
constexpr double kSureFrom = 0.5;

// Every side of a score box is printed. Where the scan's edge or a fold cuts into a box, what is left shows part of
// what was written: the tens of 57 alone read as a sure 5. A box whose frame runs along most of one side but little of
// another goes to a person unread. A side's line may lie anywhere within a share of the box from that side, for a box
// found or drawn a little larger than its frame, and over three rows, for one a little askew; the ends of a side,
// where the sides across it lie, are left out. Only the length of a line counts, not its darkness: a table's heavy
// border may bound a box whose other rules are faint. A box that shows no whole side is read as before.
constexpr double kSideDepthShare = 0.3;  // of the box across the side
constexpr double kSideEndShare = 0.15;   // of the side's length, at each end
constexpr int kMinLineContrast = 12;     // grey levels below the paper
constexpr double kWholeSide = 0.8;       // of a side's length, that a line runs along
constexpr double kMinSideShown = 0.5;    // of it

// Markers write small in large boxes: a digit some 40 % of the box's height, where the network has learnt most of its
// digits at two thirds. Such a box is read twice, as it is and from a window of its shape around the ink, in which the
// ink takes a little over half; the two readings' probabilities are averaged, so that where they disagree the score
// comes out less sure. The ink is sought in the box's middle, clear of its frame, as for a box inked over, and in the
// darkest channel so that red, blue and black ink all count. Ink that runs out of the middle is left as it is: half a
// digit written across the box's line, magnified, would read as a whole one.
constexpr int kMinInkContrast = 40;      // grey levels below the paper
constexpr int kMinInkPixels = 12;        // fewer are dust
constexpr double kCloseInkShare = 0.56;  // of the window's height or width
constexpr double kMaxCloser = 1.8;       // the most that the window magnifies the ink
constexpr double kMinCloser = 1.1;       // less, and the box is read once, as it is

LwcvClassifierCaffe scoreClassifier;

wchar_t labelCharacter(size_t position, int classIndex) {
    if (position == 0)
        return classIndex != 0 ? kHalfPoint : kNothing;
    const auto index = static_cast<size_t>(classIndex);
    return index < kCharacters.size() ? kCharacters[index] : kNothing;
}

bool leaveUnread(QvQuestionInfo& question) {
    question.answer.clear();
    question.confidence = 0;
    question.unsure = true;
    return false;
}

// Tens and units, each read as a box of its own.
std::pair<cv::Mat, cv::Mat> halvesOf(const cv::Mat& box) {
    const int half = cvRound(kHalfShare * box.cols);
    return {box.colRange(0, half), box.colRange(box.cols - half, box.cols)};
}

// The median level of the box's middle: its paper, since ink fills less of it.
int paperLevel(const cv::Mat1b& gray) {
    return lwcvMedianLevel(lwcvHistogram(gray(qvMiddleOf(gray.size()))));
}

// The share of a side along which its line runs, at the most: `box` has the side as its first row. A place counts
// where it, or the place just above or below it, is dark.
double sideShown(const cv::Mat1b& box, int paper) {
    const int end = cvRound(box.cols * kSideEndShare);
    const int length = std::max(1, box.cols - 2 * end);
    const int depth = std::max(1, cvRound(box.rows * kSideDepthShare));
    const cv::Mat1b dark = box(cv::Range(0, depth), cv::Range(end, end + length)) <= paper - kMinLineContrast;
    int most = 0;
    for (int row = 0; row < depth; ++row) {
        const uchar* above = dark[std::max(row - 1, 0)];
        const uchar* level = dark[row];
        const uchar* below = dark[std::min(row + 1, depth - 1)];
        int shown = 0;
        for (int x = 0; x < length; ++x)
            shown += (above[x] | level[x] | below[x]) != 0 ? 1 : 0;
        most = std::max(most, shown);
    }
    return static_cast<double>(most) / length;
}

// The box turned so that each of its sides in turn is its first row: top, bottom, left, right.
std::array<cv::Mat1b, 4> sidesFirst(const cv::Mat1b& box) {
    cv::Mat1b bottomFirst;
    cv::Mat1b leftFirst;
    cv::Mat1b rightFirst;
    cv::flip(box, bottomFirst, 0);
    cv::transpose(box, leftFirst);
    cv::flip(leftFirst, rightFirst, 0);
    return {box, bottomFirst, leftFirst, rightFirst};
}

bool isCut(const cv::Mat& box) {
    cv::Mat gray;
    lwcvToGray(box, gray);
    if (qvMiddleOf(gray.size()).empty())
        return false;
    const int paper = paperLevel(gray);
    std::array<double, 4> shown{};
    std::ranges::transform(sidesFirst(gray), shown.begin(),
                           [&](const cv::Mat1b& side) { return sideShown(side, paper); });
    const auto [least, most] = std::ranges::minmax(shown);
    return most >= kWholeSide && least < kMinSideShown;
}

// Such a box, or either half of a double one, goes to a person unread.
bool hasHalfInkedOver(const cv::Mat& box, int scoreBoxType) {
    if (scoreBoxType != QV_SCORE_BOX_DOUBLE)
        return qvIsInkedOver(box);
    const auto [tens, units] = halvesOf(box);
    return qvIsInkedOver(tens) || qvIsInkedOver(units);
}

cv::Mat1b darkestChannel(const cv::Mat& box) {
    std::vector<cv::Mat1b> channels;
    cv::split(box, channels);
    cv::Mat1b darkest = channels.front().clone();
    for (const cv::Mat1b& channel : channels)
        darkest = cv::min(darkest, channel);
    return darkest;
}

// The window of the box that magnifies its ink, if any.
std::optional<cv::Rect> closerWindow(const cv::Mat& box) {
    const cv::Rect middle = qvMiddleOf(box.size());
    if (middle.empty())
        return std::nullopt;
    const cv::Mat1b darkest = darkestChannel(box);
    const cv::Mat1b ink = darkest(middle) <= paperLevel(darkest) - kMinInkContrast;
    if (cv::countNonZero(ink) < kMinInkPixels)
        return std::nullopt;
    const cv::Rect bounds = cv::boundingRect(ink);
    if (bounds.x == 0 || bounds.y == 0 || bounds.br().x == ink.cols || bounds.br().y == ink.rows)
        return std::nullopt;
    const double closer =
        std::min({kMaxCloser, kCloseInkShare * box.rows / bounds.height, kCloseInkShare * box.cols / bounds.width});
    if (closer < kMinCloser)
        return std::nullopt;
    const cv::Size window(cvRound(box.cols / closer), cvRound(box.rows / closer));
    const cv::Point centre = middle.tl() + (bounds.tl() + bounds.br()) / 2;
    return cv::Rect({std::clamp(centre.x - window.width / 2, 0, box.cols - window.width),
                     std::clamp(centre.y - window.height / 2, 0, box.rows - window.height)},
                    window);
}

std::vector<cv::Mat> probabilitiesOf(const cv::Mat& box) {
    std::vector<cv::Mat> probabilities;
    if (! scoreClassifier.predictProbs(probabilities, box, CV_32F))
        QV_FAIL(L"评分框识别发生严重错误");
    return probabilities;
}

}  // namespace

bool qvScoreBoxInit() {
    const cv::Mat3b mean(1, 1, kMeanColor);
    return qvLoadCaffeModel(scoreClassifier, qvGetModuleFolder() + L"score_box", mean, L"评分框");
}

void qvScoreBoxDiscern1(const cv::Mat& img, std::wstring& text, double& probability) {
    QV_ASSERT(! img.empty());
    QV_ASSERT(img.type() == CV_8UC3);
    std::vector<cv::Mat> probabilities = probabilitiesOf(img);
    if (const std::optional<cv::Rect> window = closerWindow(img)) {
        const std::vector<cv::Mat> closer = probabilitiesOf(img(*window));
        QV_ASSERT(closer.size() == probabilities.size());
        for (std::size_t i = 0; i < probabilities.size(); ++i)
            probabilities[i] = (probabilities[i] + closer[i]) / 2;
    }
    std::vector<LwcvClassResult> results;
    lwcvClassResultsFromMats(results, probabilities);
    text.clear();
    probability = 1;
    for (const LwcvClassResult& result : results) {
        text += labelCharacter(text.size(), result.classIndex);
        probability *= result.score;
    }
}

void qvScoreBoxDiscern2(const cv::Mat& img, std::wstring& text, double& probability) {
    QV_ASSERT(img.cols >= kMinDoubleBoxWidth);
    const auto [tensBox, unitsBox] = halvesOf(img);
    std::wstring units;
    double unitsProbability = 0;
    qvScoreBoxDiscern1(tensBox, text, probability);
    qvScoreBoxDiscern1(unitsBox, units, unitsProbability);
    // Markers write ".5" after the units, but only a label's first character counts as the half point.
    if (units.front() == kHalfPoint)
        text.front() = kHalfPoint;
    text += units;
    probability = std::min(probability, unitsProbability);
}

double qvParseScoreText(const std::wstring& text, bool& crossed) {
    crossed = text.find_first_of(L"Xx") != std::wstring::npos;
    double value = 0;
    bool negative = false;
    for (const wchar_t character : text) {
        if (character >= L'0' && character <= L'9')
            value = value * 10 + (character - L'0');
        else if (character == L'-' && value == 0)
            negative = ! negative;
    }
    if (text.starts_with(kHalfPoint))
        value += 0.5;
    return negative ? 0 - value : value;  // not -value: "-0" would travel as a negative zero
}

bool qvScoreBoxQuestionDiscern(QvQuestionInfo& inOutInfo, const cv::Mat& img, int scoreBoxType) {
    QV_ASSERT(! img.empty() && img.type() == CV_8UC3);
    QV_ASSERT(inOutInfo.pos.size() == 1);
    cv::Rect& box = inOutInfo.pos.front();
    if (! qvIntersectRect(box, {{}, img.size()}, box)) {
        qvLog(L"错误：评分框位置完全超出图片范围");
        inOutInfo.locationQuality = 0;
        inOutInfo.locationDoubt = true;
        return leaveUnread(inOutInfo);
    }
    if (hasHalfInkedOver(img(box), scoreBoxType)) {
        qvLog(L"评分框被涂满，留待人工判读");
        return leaveUnread(inOutInfo);
    }
    if (isCut(img(box))) {
        qvLog(L"评分框边框残缺，留待人工判读");
        return leaveUnread(inOutInfo);
    }
    if (! qvScoreBoxRead(inOutInfo, img(box), scoreBoxType))
        return false;
    // No score written is no score of 0: the marker may have missed the question, or a scanner set to black and white
    // may have lost the red strokes. Half a double box read as nothing is the tens of a score below 10.
    if (inOutInfo.answer.find_first_not_of(kNothing) == std::wstring::npos) {
        qvLog(L"评分框为空，留待人工判读");
        return leaveUnread(inOutInfo);
    }
    return true;
}

bool qvScoreBoxRead(QvQuestionInfo& inOutInfo, const cv::Mat& box, int scoreBoxType) {
    if (scoreBoxType == QV_SCORE_BOX_SINGLE)
        qvScoreBoxDiscern1(box, inOutInfo.answer, inOutInfo.confidence);
    else if (scoreBoxType == QV_SCORE_BOX_DOUBLE && box.cols >= kMinDoubleBoxWidth)
        qvScoreBoxDiscern2(box, inOutInfo.answer, inOutInfo.confidence);
    else
        return leaveUnread(inOutInfo);

    bool crossed = false;
    inOutInfo.score = qvParseScoreText(inOutInfo.answer, crossed);
    if (crossed)
        inOutInfo.confidence *= kCrossedOutFactor;
    inOutInfo.unsure = inOutInfo.confidence < kSureFrom;
    return true;
}

bool qvScoreBoxQuestionDiscernLocked(QvQuestionInfo& inOutInfo, const cv::Mat& img, const QvDiscernParams& params) {
    const LwMutexLocker locker(lwCaffeForwardLock);
    return qvScoreBoxQuestionDiscern(inOutInfo, img, params.scoreBoxType);
}

bool qvScoreBoxesDiscern(std::vector<QvQuestionInfo>& questions, const cv::Mat& img, const QvDiscernParams& params) {
    // Box by box, so that a sheet without score boxes never waits for the lock.
    for (QvQuestionInfo& question : questions) {
        if (question.type == QV_QUESTION_SCORE_BOX)
            qvScoreBoxQuestionDiscernLocked(question, img, params);
    }
    return true;
}
