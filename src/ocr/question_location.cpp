#include "ocr/question_location.h"

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <vector>

#include "ocr/grids/insertion_sort.h"
#include "ocr/grids/rects.h"
#include "ocr/question_model_check.h"
#include "ocr/questions/choice_question.h"
#include "ocr/questions/error_grid.h"
#include "ocr/questions/right_and_wrong_mark.h"
#include "ocr/questions/score_box.h"

namespace {

// Boxes whose top edges are closer than this many pixels stand in one row.
constexpr int kRowTolerance = 26;

struct Candidate {
    cv::Rect box;
    bool isScoreBox;
    int page = 0;
};

bool readsBefore(const Candidate& a, const Candidate& b) {
    if (a.page != b.page)
        return a.page < b.page;
    return std::abs(a.box.y - b.box.y) < kRowTolerance ? a.box.x < b.box.x : a.box.y < b.box.y;
}

// Where the paper number and the student's identity are there is no question.
std::vector<cv::Rect> excludedRects(const QvPaperInfo& paper) {
    std::vector<cv::Rect> rects;
    if (paper.paperNumber.type == QV_PAPER_NUMBER_PRINTED)
        rects.push_back(paper.paperNumber.printed.pos);
    if (paper.paperNumber.type == QV_PAPER_NUMBER_QR_CODE)
        rects.push_back(paper.paperNumber.code.boundingRect);
    if (cv::Rect rect; qvStudentIdRect(paper.studentId, rect))
        rects.push_back(rect);
    return rects;
}

// The first strip of a form is its table's heading.
void locateErrorGrids(QvPaperInfo& paper, const cv::Mat& gray) {
    const std::vector<cv::Rect> excluded = excludedRects(paper);
    std::vector<cv::Rect> strips;
    qvFindErrorGrids(gray, paper.pagePos, strips);
    std::erase_if(strips, [&](const cv::Rect& strip) { return qvFindOverlappingRect(strip, excluded); });
    for (std::size_t i = 1; i < strips.size(); ++i)
        paper.errorGrids.push_back({.pos = strips[i], .cells = {}});
}

int choiceOrientationsOf(const QvPaperInfo& model) {
    int orientations = 0;
    for (const QvQuestionInfo& question : model.questions) {
        if (! qvIsChoice(question.type) || question.pos.empty())
            continue;
        const bool wide = question.pos.front().width > question.pos.front().height;
        orientations |= wide ? QV_CHOICE_ORIENTATION_HORIZONTAL : QV_CHOICE_ORIENTATION_VERTICAL;
    }
    return orientations;
}

std::vector<Candidate> candidatesInReadingOrder(const QvPaperInfo& paper, const QvDiscernParams& params,
                                                const QvPageBoxes& boxes, QV_MARKING_MODE mode) {
    const std::vector<cv::Rect> excluded = excludedRects(paper);
    std::vector<Candidate> candidates;
    const auto offer = [&](const std::vector<cv::Rect>& rects, bool isScoreBox) {
        for (const cv::Rect& box : rects) {
            if (! qvFindOverlappingRect(box, excluded))
                qvFindOverlappingRect(box, paper.pagePos, &candidates.emplace_back(Candidate{box, isScoreBox}).page);
        }
    };
    if (mode == QV_MARKING_MODE_TRACED)
        offer(params.scoreBoxType == QV_SCORE_BOX_SINGLE ? boxes.singleScore : boxes.doubleScore, true);
    if (params.choiceOrientation != 0) {
        std::vector<cv::Rect> areas = boxes.general;
        qvRemoveNestedRects(areas);
        offer(areas, false);
    }
    qvInsertionSort(candidates, readsBefore);
    return candidates;
}

QvQuestionInfo scoreBoxAt(const cv::Rect& box) {
    QvQuestionInfo question;
    question.type = QV_QUESTION_SCORE_BOX;
    question.pos = {box};
    question.locationDoubt = false;
    question.locationQuality = 1;
    return question;
}

void findQuestions(QvPaperInfo& paper, const cv::Mat& gray, const QvDiscernParams& params, const QvPageBoxes& boxes,
                   QV_MARKING_MODE mode) {
    for (const Candidate& candidate : candidatesInReadingOrder(paper, params, boxes, mode)) {
        if (candidate.isScoreBox)
            paper.questions.push_back(scoreBoxAt(candidate.box));
        else
            qvFindChoiceQuestions(paper.questions, gray, candidate.box, params);
    }
    for (int number = 1; QvQuestionInfo & question : paper.questions) {
        question.autoNo = number++;
        question.questionNo = std::to_wstring(question.autoNo);
    }
}

// Empty for a question that has no place to be read at.
cv::Rect qvQuestionBoundingRect(const QvQuestionInfo& question) {
    const bool isBox = question.type == QV_QUESTION_SCORE_BOX || question.type == QV_QUESTION_RIGHT_WRONG;
    cv::Rect bounds = isBox && question.pos.size() == 1 ? question.pos.front() : cv::Rect();
    if (qvIsChoice(question.type)) {
        for (const cv::Rect& item : question.itemPos)
            bounds |= item;
    }
    return bounds;
}

// Taken from the top down, two bounds can only overlap while the second begins above the end of the first; a paper's
// questions stand in rows, so that each meets only the few beside and below it.
void doubtOverlappingQuestions(std::vector<QvQuestionInfo>& questions) {
    std::vector<cv::Rect> bounds(questions.size());
    std::ranges::transform(questions, bounds.begin(), qvQuestionBoundingRect);
    std::vector<std::size_t> downwards(questions.size());
    std::iota(downwards.begin(), downwards.end(), 0);
    std::erase_if(downwards, [&](std::size_t i) { return bounds[i].empty(); });
    std::ranges::sort(downwards, {}, [&](std::size_t i) { return bounds[i].y; });
    const auto doubt = [&](std::size_t i) {
        questions[i].locationDoubt = true;
        questions[i].locationQuality = 0;
    };
    for (auto upper = downwards.begin(); upper != downwards.end(); ++upper) {
        const cv::Rect& above = bounds[*upper];
        for (auto lower = upper + 1; lower != downwards.end() && bounds[*lower].y < above.br().y; ++lower) {
            if (! (bounds[*lower] & above).empty()) {
                doubt(*upper);
                doubt(*lower);
            }
        }
    }
}

}  // namespace

QV_TASK_STATE qvLocateQuestions(QvPaperInfo& paper, const cv::Mat& gray, const QvDiscernParams& params,
                                const QvPageBoxes& boxes, QV_MARKING_MODE mode, const QvPaperInfo* model) {
    paper.questions.clear();
    paper.errorGrids.clear();
    if (mode == QV_MARKING_MODE_ERROR_REGISTRY_FORM)
        locateErrorGrids(paper, gray);
    // On a school's own paper nothing says which boxes are questions, until the operator has drawn them.
    const bool hasQuestions = mode == QV_MARKING_MODE_TRACED || mode == QV_MARKING_MODE_TRACELESS;
    if (! hasQuestions || (! model && paper.locateMethod != QV_LOCATE_BY_MARKS))
        return QV_TASK_STATE_SUCCESS;

    QvDiscernParams search = params;
    if (model)
        search.choiceOrientation = choiceOrientationsOf(*model);
    findQuestions(paper, gray, search, boxes, mode);
    paper.questionsDiffer = false;
    paper.offModelPrint = false;
    paper.bareChoices.clear();
    paper.astrayChoices.clear();
    const QV_TASK_STATE state =
        model ? qvCheckQuestionsWithModel(paper, gray, params, mode, *model) : QV_TASK_STATE_SUCCESS;
    doubtOverlappingQuestions(paper.questions);
    return state;
}

void qvDiscernQuestions(QvPaperInfo& paper, const cv::Mat& gray, const cv::Mat& img, const QvDiscernParams& params,
                        const QvPaperInfo* model) {
    qvChoiceQuestionsDiscern(paper.questions, gray, paper.scanKind);
    qvRightAndWrongMarksDiscern(paper.questions, img);
    qvScoreBoxesDiscern(paper.questions, img, params);
    for (QvErrorGridInfo& strip : paper.errorGrids)
        qvErrorGridDiscern(gray, strip);
    if (model)
        return;
    for (QvQuestionInfo& question : paper.questions) {
        if (qvIsChoice(question.type))
            question.type = question.answer.size() > 1 ? QV_QUESTION_MULTIPLE_CHOICE : QV_QUESTION_SINGLE_CHOICE;
        else
            question.fullScore = question.score;
    }
}
