#include "ocr/question_model_check.h"

#include <algorithm>

#include "foundation/check.h"
#include "foundation/log.h"
#include "ocr/grids/rects.h"
#include "ocr/model_print_check.h"
#include "ocr/pages/page_geometry.h"
#include "ocr/question_neighbours.h"
#include "ocr/questions/choice_question.h"
#include "ocr/questions/score_box.h"

namespace {

using Questions = std::vector<QvQuestionInfo>;

// How far x, y, width and height may differ from the model's, in pixels.
const cv::Rect kChoiceTolerance(12, 12, 8, 8);
const cv::Rect kSubjectiveTolerance(25, 25, 8, 8);

// A small question gets less, or it could be taken for its neighbour.
cv::Rect toleranceFor(const cv::Rect& pos, const cv::Rect& tolerance) {
    constexpr int kSlack = 3;
    const int across = pos.width / 2 + kSlack;
    const int down = pos.height / 2 + kSlack;
    return {std::min(across, tolerance.x), std::min(down, tolerance.y), std::min(across, tolerance.width),
            std::min(down, tolerance.height)};
}

bool liesOnImage(const QvQuestionInfo& question, cv::Size image) {
    return ! question.pos.empty() &&
           std::ranges::none_of(question.pos, [&](const cv::Rect& rect) { return qvClipRect(rect, image).empty(); });
}

// Nothing that was read on the model paper may pass for the pupil's.
void forgetReading(QvQuestionInfo& question) {
    question.answer.clear();
    question.score = 0;
    question.confidence = 0;
    question.unsure = true;
    std::ranges::fill(question.itemProb, 0);
}

// An answer area is only cut out, never searched for.
void acceptAsItIs(QvQuestionInfo& question) {
    question.answer.clear();
    question.locationQuality = question.confidence = 1;
    question.locationDoubt = question.unsure = false;
}

bool takePlaceOfPartner(QvQuestionInfo& question, Questions& found, const cv::Rect& tolerance) {
    const cv::Rect limits = toleranceFor(question.pos.front(), tolerance);
    const auto partner = std::ranges::find_if(found, [&](const QvQuestionInfo& qi2) {
        QV_ASSERT(qi2.pos.size() == 1);
        return qi2.itemPos.size() == question.itemPos.size() &&
               qvIsSimilarRect(qi2.pos.front(), question.pos.front(), limits);
    });
    if (partner == found.end())
        return false;
    question.pos = partner->pos;
    question.itemPos = partner->itemPos;
    question.locationQuality = partner->locationQuality;
    question.locationDoubt = partner->locationDoubt;
    found.erase(partner);
    return true;
}

bool relocate(QvQuestionInfo& question, const cv::Mat& gray) {
    if (qvIsChoice(question.type))
        return qvRelocateChoiceQuestion(question, gray);
    return (question.type == QV_QUESTION_SCORE_BOX || question.type == QV_QUESTION_RIGHT_WRONG) &&
           qvScoreBoxRelocate(question, gray);
}

// With found questions left over, the missing one is probably among them, in another place.
QV_TASK_STATE missing(const QvQuestionInfo& question, const Questions& leftOver) {
    if (qvIsChoice(question.type))
        return leftOver.empty() ? QV_TASK_STATE_CHOICE_COUNT_DIFFERS : QV_TASK_STATE_CHOICE_POSITION_DIFFERS;
    return leftOver.empty() ? QV_TASK_STATE_SUBJECTIVE_COUNT_DIFFERS : QV_TASK_STATE_SUBJECTIVE_POSITION_DIFFERS;
}

// Found on its neighbour's row, or with its options one along, a question would read another's answer. Tells
// whether the question was found away from its place.
bool doubtUnlessNearItsPlace(QvQuestionInfo& question, const QvQuestionInfo& onModel, const QvShiftLimit& limit,
                             unsigned& doubts) {
    if (! qvIsChoice(question.type) || qvStaysWithin(question, onModel, limit))
        return false;
    if (! question.locationDoubt) {
        question.locationDoubt = true;
        question.locationQuality = 0;
        ++doubts;
    }
    return true;
}

// `astray` gets the places in `wanted` of the choices found away from their places.
QV_TASK_STATE qvMatchQuestionsToModel(Questions& wanted, Questions& found, const cv::Rect& tolerance,
                                      const cv::Mat& gray, const QvDiscernParams& params, unsigned& doubts,
                                      std::vector<std::size_t>* astray = nullptr) {
    const Questions onModel = wanted;
    const std::vector<QvShiftLimit> limits = qvShiftLimits(onModel);
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        QvQuestionInfo& question = wanted[i];
        if (! liesOnImage(question, gray.size()))
            return QV_TASK_STATE_QUESTION_OUTSIDE;
        if (question.type == QV_QUESTION_SUBJECTIVE) {
            acceptAsItIs(question);
            continue;
        }
        forgetReading(question);
        if (takePlaceOfPartner(question, found, tolerance)) {
            if (doubtUnlessNearItsPlace(question, onModel[i], limits[i], doubts) && astray)
                astray->push_back(i);
            continue;
        }
        if (! params.allowReferPos || ! relocate(question, gray))
            return missing(question, found);
        doubts += question.locationDoubt ? 1 : 0;
        if (doubtUnlessNearItsPlace(question, onModel[i], limits[i], doubts) && astray)
            astray->push_back(i);
    }
    return QV_TASK_STATE_SUCCESS;
}

struct SplitQuestions {
    explicit SplitQuestions(const Questions& all) { qvSplitQuestions(all, choice, subjective); }

    Questions choice;
    Questions subjective;
};

unsigned doubtsIn(const Questions& questions) {
    return static_cast<unsigned>(std::ranges::count(questions, true, &QvQuestionInfo::locationDoubt));
}

// Fewer than this share of the questions on the model's print, and the page is another form's. A grid of another
// pitch under the same header still has about half of its questions where the model's are.
constexpr double kMinShareOnModelPrint = 0.7;

// Where a question's options were found says little by itself: a grid of another pitch has options everywhere.
QV_TASK_STATE checkAgainstModelPrint(Questions& located, const QvPaperInfo& model, const cv::Mat& gray,
                                     const QvPaperInfo& paper, unsigned& doubts, std::vector<std::size_t>& bare) {
    const SplitQuestions wanted(model.questions);
    const unsigned before = doubtsIn(located);
    const double softening = paper.dpi > 0 ? paper.scanSoftening * kPageDpi / paper.dpi : 0;
    const std::optional<double> share =
        qvDoubtQuestionsOffModelPrint(located, wanted.choice, gray, model, {paper.scanKind, softening}, &bare);
    doubts += doubtsIn(located) - before;
    if (! share)
        return QV_TASK_STATE_SUCCESS;
    qvLogf(L"与标准试卷的印刷相符的题目：%.0f%%", *share * 100);
    return *share >= kMinShareOnModelPrint ? QV_TASK_STATE_SUCCESS : QV_TASK_STATE_TOO_MANY_DOUBTS;
}

}  // namespace

QV_TASK_STATE qvCheckQuestionsWithModel(QvPaperInfo& paper, const cv::Mat& gray, const QvDiscernParams& params,
                                        QV_MARKING_MODE mode, const QvPaperInfo& model) {
    SplitQuestions found(paper.questions);
    SplitQuestions wanted(model.questions);
    paper.questionsDiffer = found.choice.size() > wanted.choice.size() ||
                            (mode == QV_MARKING_MODE_TRACED && found.subjective.size() > wanted.subjective.size());

    unsigned doubts = 0;
    std::vector<std::size_t> astray;
    QV_TASK_STATE state =
        qvMatchQuestionsToModel(wanted.choice, found.choice, kChoiceTolerance, gray, params, doubts, &astray);
    paper.astrayChoices = std::move(astray);
    if (state == QV_TASK_STATE_SUCCESS)
        state =
            qvMatchQuestionsToModel(wanted.subjective, found.subjective, kSubjectiveTolerance, gray, params, doubts);
    if (state != QV_TASK_STATE_SUCCESS)
        return state;
    std::vector<std::size_t> bare;
    const QV_TASK_STATE onPrint = checkAgainstModelPrint(wanted.choice, model, gray, paper, doubts, bare);
    paper.bareChoices = std::move(bare);

    paper.questions = std::move(wanted.choice);
    paper.questions.insert(paper.questions.end(), wanted.subjective.begin(), wanted.subjective.end());
    paper.questionsDiffer |= doubts > 0;
    paper.offModelPrint = onPrint != QV_TASK_STATE_SUCCESS;
    if (paper.offModelPrint)
        return onPrint;
    // A negative limit wraps around to none.
    return doubts > static_cast<unsigned>(params.maxLocationDoubt) ? QV_TASK_STATE_TOO_MANY_DOUBTS
                                                                   : QV_TASK_STATE_SUCCESS;
}
