#include "workflow/editing/question_areas.h"

#include <algorithm>
#include <utility>

#include "foundation/check.h"
#include "imaging/image_helpers.h"
#include "ocr/grids/rects.h"
#include "ocr/questions/choice_question.h"
#include "paper/question_number.h"

namespace {

template <class Item>
void eraseAt(std::vector<Item>& items, std::size_t index) {
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(index));
}

void snapToOptions(QvQuestionInfo& question, const cv::Mat& image, const cv::Rect& area, bool readMarks) {
    cv::Mat gray;
    if (! area.empty() && lwcvToGray(image, gray))
        qvLocateChoiceQuestion(question, lwcvDeepenFaintPrint(gray), area, readMarks);
    qvBlocksBoundingRect(question.pos.front(), question.itemPos, true);
}

// Returns the new question's index. It has no rectangle yet.
std::size_t appendNamesake(QvPaperInfo& paper, QvQuestionInfo question, const std::wstring& number) {
    question.questionNo = number;
    question.pos.clear();
    paper.questions.push_back(std::move(question));
    return paper.questions.size() - 1;
}

QvNumberChange moveToQuestion(QvPaperInfo& paper, QvQuestionPosition from, std::size_t questionIndex) {
    std::vector<cv::Rect>& rects = paper.questions[questionIndex].pos;
    rects.push_back(paper.questions[from.questionIndex].pos[from.posIndex]);
    const QvQuestionPosition to{questionIndex, rects.size() - 1};
    const std::optional<QvRemovedPosition> removed = qvDeletePosition(paper, from);
    return {{}, removed ? removed->follow(to) : to, removed};
}

}  // namespace

bool qvHasPosition(const QvPaperInfo& paper, QvQuestionPosition position) {
    return position.questionIndex < paper.questions.size() &&
           position.posIndex < paper.questions[position.questionIndex].pos.size();
}

std::vector<QvQuestionPosition> qvListPositions(const QvPaperInfo& paper,
                                                const std::function<bool(QV_QUESTION_TYPE)>& wanted) {
    std::vector<QvQuestionPosition> positions;
    for (std::size_t index = 0; index < paper.questions.size(); ++index) {
        const QvQuestionInfo& question = paper.questions[index];
        for (std::size_t pos = 0; wanted(question.type) && pos < question.pos.size(); ++pos)
            positions.push_back({index, pos});
    }
    return positions;
}

void qvSettlePosition(QvPaperInfo& paper, const cv::Mat& image, QvQuestionPosition position) {
    QV_ASSERT(qvHasPosition(paper, position));
    QvQuestionInfo& question = paper.questions[position.questionIndex];
    cv::Rect& rect = question.pos[position.posIndex];
    const cv::Rect onSheet = qvClipRect(rect, image.size());
    if (qvIsChoice(question.type) && ! question.itemPos.empty() && ! question.itemText.empty())
        snapToOptions(question, image, onSheet, qvStudentIdIsAllNines(paper.studentId));
    else if (! onSheet.empty())
        rect = onSheet;
}

std::optional<QvRemovedPosition> qvDeletePosition(QvPaperInfo& paper, QvQuestionPosition position) {
    if (! qvHasPosition(paper, position))
        return std::nullopt;
    std::vector<cv::Rect>& rects = paper.questions[position.questionIndex].pos;
    eraseAt(rects, position.posIndex);
    const QvRemovedPosition removed{position, rects.empty()};
    if (removed.wholeQuestion)
        eraseAt(paper.questions, position.questionIndex);
    for (int ordinal = 0; QvQuestionInfo & question : paper.questions)
        question.autoNo = ++ordinal;
    return removed;
}

QvNumberChange qvChangeQuestionNumber(QvPaperInfo& paper, QvQuestionPosition position, const std::wstring& text) {
    QV_ASSERT(qvHasPosition(paper, position));
    QvQuestionInfo& question = paper.questions[position.questionIndex];
    const std::wstring number = qvNormalizeQuestionNumber(text);
    if (number == question.questionNo)
        return {{}, position, {}};

    const bool subjective = question.type == QV_QUESTION_SUBJECTIVE;
    const auto holder = std::ranges::find(paper.questions, number, &QvQuestionInfo::questionNo);
    if (holder != paper.questions.end()) {
        if (subjective && holder->type == QV_QUESTION_SUBJECTIVE)
            return moveToQuestion(paper, position, holder - paper.questions.begin());
        return {L"题号“" + number + L"”已存在，且无法合并，请重新输入！", position, {}};
    }
    if (subjective && question.pos.size() > 1)
        return moveToQuestion(paper, position, appendNamesake(paper, question, number));
    question.questionNo = number;
    return {{}, position, {}};
}
