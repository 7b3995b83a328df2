#include <algorithm>

#include "foundation/check.h"
#include "ocr/grids/box_grid.h"
#include "ocr/grids/box_leeway.h"
#include "ocr/grids/box_sides.h"
#include "ocr/grids/rects.h"
#include "ocr/questions/score_box.h"
#include "paper/question_number.h"

namespace {

constexpr int kFrameMargin = 2;         // pixels from the middle of a box's line to its outside
constexpr double kFullLineScore = 120;  // grey levels of contrast
constexpr double kMinScore = 0.01;

constexpr int kSidedSlack = 3;  // pixels that a box's line may lie from where its sides end

constexpr QvBoxLeeway kAroundModel = {{-20, 20, 2, -2.0}, {-20, 20, -2, -2.0}, {-8, 8, -4, -4.0}};

bool locateNear(QvQuestionInfo& question, const cv::Mat& gray, cv::Rect rect, const QvBoxLeeway& leeway) {
    return qvIsPlausibleRect(rect) &&
           qvScoreBoxLocate(question, gray, {leeway.around(rect.x, rect.width), leeway.around(rect.y, rect.height)});
}

void takeBox(QvQuestionInfo& question, const QvBlocksParam& box) {
    question.pos = {qvGrowRect({box.x.start, box.y.start, box.x.length(), box.y.length()}, kFrameMargin)};
    question.locationQuality = std::min(1.0, (box.x.score + box.y.score) / 2 / kFullLineScore);
    question.locationDoubt = std::min({question.locationQuality, box.x.score, box.y.score}) < kMinScore;
}

// A box drawn loosely, in a column or row of boxes a little apart, leaves its search room to stretch the box across
// the paper between onto the next box's line, which the drawing's edge lies nearer to: every score would then be read
// from a box and a strip of its neighbour. Where the box's sides stop short of its length, it is searched again
// along the stretch that they run along.
bool locateDrawn(QvQuestionInfo& question, const cv::Mat& gray, const cv::Rect& rect) {
    QvBlocksSearchParam param{kQvDrawnFrameLeeway.around(rect.x, rect.width),
                              kQvDrawnFrameLeeway.around(rect.y, rect.height)};
    QvBlocksParam box;
    if (! qvFindBoxGrid(box, gray, param, QV_LINE_FILTER_WIDE))
        return false;
    // Once one axis is settled, the sides along the other show their stretch the better.
    for (const QvAxis axis : {QvAxis::X, QvAxis::Y, QvAxis::X, QvAxis::Y}) {
        const std::optional<cv::Vec2i> stretch = qvSidedStretch(gray, box, axis);
        if (! stretch)
            continue;
        QvBlocksSearchAxis& range = axis == QvAxis::X ? param.x : param.y;
        range.start = QvSearchRange::around((*stretch)[0], kSidedSlack);
        range.end = QvSearchRange::around((*stretch)[1], kSidedSlack);
        QvBlocksParam again;
        if (qvFindBoxGrid(again, gray, param, QV_LINE_FILTER_WIDE))
            box = again;
    }
    takeBox(question, box);
    return true;
}

}  // namespace

bool qvScoreBoxLocate(QvQuestionInfo& question, const cv::Mat& gray, const QvBlocksSearchParam& param) {
    QvBlocksParam box;
    if (! qvFindBoxGrid(box, gray, param, QV_LINE_FILTER_WIDE))
        return false;
    takeBox(question, box);
    return true;
}

bool qvScoreBoxRelocate(QvQuestionInfo& inOutPos, const cv::Mat& gray) {
    QV_ASSERT(inOutPos.pos.size() == 1);
    return locateNear(inOutPos, gray, inOutPos.pos.front(), kAroundModel);
}

bool qvAddScoreBoxQuestion(std::vector<QvQuestionInfo>& questions, const cv::Mat& gray, const cv::Rect& rect,
                           const QvDiscernParams& params, bool read, const cv::Mat& img) {
    QvQuestionInfo question;
    if (! qvIsPlausibleRect(rect) || ! locateDrawn(question, gray, rect))
        return false;
    question.type = QV_QUESTION_SCORE_BOX;
    question.autoNo = static_cast<int>(questions.size()) + 1;
    if (read)
        qvScoreBoxQuestionDiscernLocked(question, img, params);
    questions.push_back(std::move(question));
    qvAutoQuestionNumber(questions, questions.size() - 1);
    return true;
}
