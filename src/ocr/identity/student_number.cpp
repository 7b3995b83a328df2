#include "ocr/identity/student_number.h"

#include <opencv2/core.hpp>

#include <algorithm>

#include "foundation/check.h"
#include "ocr/grids/drawn_grid.h"
#include "ocr/grids/full_filling_block_find.h"
#include "ocr/grids/full_filling_probability.h"
#include "ocr/grids/rects.h"
#include "ocr/identity/student_number_frame.h"

namespace {

using Texts = std::vector<std::vector<std::wstring>>;

// Sizes are pixels of the joined page image, 100 to the inch.
const cv::Rect kUsualArea(160, 160, 400, 540);
constexpr int kAreaWidthPerDigit = 36;
constexpr int kAreaAroundModel = 30;
constexpr int kMinAreaHeight = 160;
constexpr int kMinWidthPerDigit = 25;
constexpr int kMaxWidthPerDigit = 38;

constexpr double kMinFrameScore = 0.01;
constexpr double kSureLocatedQuality = 0.25;
constexpr std::size_t kMinCellsPerColumn = 2;
constexpr double kUnreadableBelow = 0.2;
constexpr double kUnsureBelow = 0.4;
constexpr double kFaintDigitConfidence = 0.1;  // the printed digits of a blank column lead by a third of this

bool hasNumberGrid(const QvPaperInfo* model) {
    return model && model->studentId.type == QV_STUDENT_ID_NUMBER;
}

// The frames found where the grid should be, then the model's own; none when the page has no room for a grid.
std::vector<cv::Rect> candidateFrames(const cv::Mat& gray, int length, const QvPaperInfo* model) {
    const cv::Rect* known = model && ! model->studentId.number.locationDoubt ? &model->studentId.number.pos : nullptr;
    const cv::Rect area =
        qvClipRect(known ? qvGrowRect(*known, kAreaAroundModel) : kUsualArea + cv::Size(kAreaWidthPerDigit * length, 0),
                   gray.size());
    std::vector<cv::Rect> frames;
    if (area.width < kMinWidthPerDigit * length || area.height < kMinAreaHeight)
        return frames;
    qvFindStudentNumberGrid(kMinWidthPerDigit * length, kMaxWidthPerDigit * length, gray(area), frames);
    for (cv::Rect& frame : frames)
        frame += area.tl();
    if (known && qvRectInside(*known, gray.size()) && ! qvFindSimilarRect(frames, *known, kQvSameFrame))
        frames.push_back(*known);
    return frames;
}

void placeOnPage(QvStudentNumberInfo& number, const cv::Rect& frame) {
    number.pos = frame;
    for (auto& column : number.itemPos) {
        for (cv::Rect& cell : column)
            cell += frame.tl();
    }
}

// A model paper comes from the marking service and may hold anything.
bool isReadableGrid(const QvStudentNumberInfo& grid) {
    if (grid.itemPos.empty() || grid.itemPos.size() != grid.itemText.size())
        return false;
    const std::size_t cells = grid.itemPos.front().size();
    return cells >= kMinCellsPerColumn &&
           std::ranges::all_of(grid.itemText, [&](const auto& texts) { return texts.size() == cells; }) &&
           std::ranges::all_of(grid.itemPos, [](const auto& column) {
               return ! column.empty() && std::ranges::all_of(column, qvIsPlausibleRect);
           });
}

bool markNotFound(QvStudentNumberInfo& number) {
    number.locationDoubt = true;
    number.locationQuality = 0;
    number.itemPos.clear();
    number.itemText.clear();
    return false;
}

void moveOnto(QvStudentNumberInfo& number, const QvBlocksParam& grid, QV_BLOCK_ORDER order, Texts texts) {
    qvBlocksParamToRects(number.itemPos, grid, order);
    qvBlockGridBoundingRect(number.pos, number.itemPos);
    number.itemText = std::move(texts);
    number.manualPosition = true;
    number.locationQuality = qvBlocksQuality(grid);
    number.locationDoubt = number.locationQuality < kSureLocatedQuality;
}

std::vector<double> fillValues(const std::vector<cv::Rect>& cells, const cv::Mat& gray) {
    std::vector<double> values;
    for (const cv::Rect& rc : cells) {
        QV_ASSERT(0 <= rc.x && 0 < rc.width && rc.x + rc.width <= gray.cols);
        QV_ASSERT(0 <= rc.y && 0 < rc.height && rc.y + rc.height <= gray.rows);
        values.push_back(qvFullFillingProbability(cv::mean(gray(rc))[0]));
    }
    return values;
}

bool looksFilled(const QvFillPick& column) {
    constexpr double kFilled = 0.5;
    constexpr double kVisibleSpread = 0.18;
    constexpr double kConfident = 0.6;
    return column.highest > kFilled || column.highest - column.lowest > kVisibleSpread ||
           column.confidence > kConfident;
}

}  // namespace

bool qvStudentNumberDiscern(QvStudentNumberInfo& number, const cv::Mat& gray, const QvDiscernParams& params,
                            const QvPaperInfo* model) {
    QV_ASSERT(! gray.empty() && gray.type() == CV_8UC1);
    if (! hasNumberGrid(model))
        return qvStudentNumberDiscernFree(number, gray, params.studentNumberLen, model);
    if (! model->studentId.number.manualPosition &&
        qvStudentNumberDiscernFree(number, gray, params.studentNumberLen, model))
        return true;
    if (! qvStudentNumberDiscernByModel(number, gray, *model))
        return false;
    qvStudentNumberReadColumns(number, gray);
    return true;
}

bool qvStudentNumberDiscernFree(QvStudentNumberInfo& number, const cv::Mat& gray, int length,
                                const QvPaperInfo* model) {
    QV_ASSERT(! gray.empty() && gray.type() == CV_8UC1);
    if (hasNumberGrid(model))
        length = static_cast<int>(model->studentId.number.itemPos.size());
    if (length <= 0 || length > gray.cols / kMinWidthPerDigit)
        return false;
    QvStudentNumberInfo work;
    work.itemText.assign(length, {L"0", L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8", L"9"});
    double best = 0;
    for (const cv::Rect& frame : candidateFrames(gray, length, model)) {
        if (const double score = qvStudentNumberFitCandidate(work, gray(frame), length); score > best) {
            best = score;
            number = work;
            placeOnPage(number, frame);
        }
    }
    return best >= kMinFrameScore;
}

bool qvStudentNumberDiscernByModel(QvStudentNumberInfo& number, const cv::Mat& gray, const QvPaperInfo& model) {
    QV_ASSERT(model.studentId.type == QV_STUDENT_ID_NUMBER);
    const QvStudentNumberInfo& known = model.studentId.number;
    if (! isReadableGrid(known))
        return markNotFound(number);
    QvBlocksParam grid;
    QV_BLOCK_ORDER order{};
    qvRectsToBlocksParam(known.itemPos, grid, order);
    QvBlocksSearchParam ranges;
    qvBlocksSearchParamFromBlocks(ranges, grid);
    if (! qvFullFillingBlockFind2(grid, gray, ranges))
        return markNotFound(number);
    moveOnto(number, grid, order, known.itemText);
    return true;
}

bool qvStudentNumberDiscernInRect(QvStudentNumberInfo& number, const cv::Mat& gray, const cv::Rect& rect,
                                  QV_BLOCK_ORDER order, int length, const std::vector<std::wstring>& itemText) {
    QV_ASSERT(length > 0);
    QvBlocksParam grid;
    if (itemText.size() < kMinCellsPerColumn ||
        ! qvFindDrawnBlocks(grid, gray, rect, order, length, static_cast<int>(itemText.size())))
        return markNotFound(number);
    moveOnto(number, grid, order, Texts(length, itemText));
    qvStudentNumberReadColumns(number, gray);
    return true;
}

void qvStudentNumberReadColumns(QvStudentNumberInfo& inOut, const cv::Mat& gray) {
    QV_ASSERT(! gray.empty() && gray.type() == CV_8UC1);
    QV_ASSERT(! inOut.itemPos.empty());
    QV_ASSERT(inOut.itemPos.size() == inOut.itemText.size());
    inOut.itemProb.clear();
    std::vector<QvFillPick> columns;
    for (const auto& cells : inOut.itemPos)
        columns.push_back(qvPickFilled(inOut.itemProb.emplace_back(fillValues(cells, gray))));
    bool droppedDigit = false;
    for (; columns.size() > 1 && ! looksFilled(columns.back()); columns.pop_back())
        droppedDigit = droppedDigit || columns.back().confidence >= kFaintDigitConfidence;

    inOut.number.clear();
    inOut.confidence = 1;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        QV_ASSERT(inOut.itemPos[i].size() == inOut.itemText[i].size());
        inOut.number += columns[i].confidence < kUnreadableBelow ? L"?" : inOut.itemText[i][columns[i].index];
        inOut.confidence = std::min(inOut.confidence, columns[i].confidence);
    }
    inOut.unsure = droppedDigit || inOut.confidence < kUnsureBelow;
}
