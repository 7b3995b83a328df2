#include "workflow/editing/question_values.h"

#include <algorithm>

#include "foundation/text.h"
#include "paper/texts.h"

bool qvIsMarkedByHand(QV_QUESTION_TYPE type) {
    return type == QV_QUESTION_SUBJECTIVE || type == QV_QUESTION_SCORE_BOX;
}

void qvEditAnswer(QvQuestionInfo& question, const std::wstring& text) {
    question.answer.clear();
    for (wchar_t capital = L'A', small = L'a'; capital <= L'Z'; ++capital, ++small) {
        if (text.find_first_of({capital, small}) != std::wstring::npos)
            question.answer += capital;
    }
    if (qvIsChoice(question.type) && ! question.answer.empty())
        question.type = question.answer.size() == 1 ? QV_QUESTION_SINGLE_CHOICE : QV_QUESTION_MULTIPLE_CHOICE;
}

void qvEditType(QvQuestionInfo& question, const std::wstring& text) {
    if (! qvIsChoice(question.type))
        return;
    if (text == qvQuestionTypeText(QV_QUESTION_MULTIPLE_CHOICE)) {
        question.type = QV_QUESTION_MULTIPLE_CHOICE;
    } else if (text == qvQuestionTypeText(QV_QUESTION_SINGLE_CHOICE)) {
        question.type = QV_QUESTION_SINGLE_CHOICE;
        question.answer = question.answer.substr(0, 1);
    }
}

void qvEditFullScore(QvQuestionInfo& question, const std::wstring& text) {
    question.fullScore = lwLeadingDouble(text);
    question.halfPoint = std::min(question.halfPoint, question.fullScore);
}

void qvEditHalfPoint(QvQuestionInfo& question, const std::wstring& text) {
    question.halfPoint = lwLeadingDouble(text);
    question.fullScore = std::max(question.fullScore, question.halfPoint);
}

void qvSetQuestionScores(QvPaperInfo& paper, int first, int last, QV_QUESTION_TYPE type, double score) {
    const bool choice = qvIsChoice(type);
    for (QvQuestionInfo& question : paper.questions) {
        if (question.autoNo < first || question.autoNo > last || qvIsChoice(question.type) != choice)
            continue;
        question.fullScore = score;
        if (choice)
            question.type = type;
    }
}

void qvKeepOnlyTeacherAnswers(QvPaperInfo& paper) {
    if (qvStudentIdIsAllNines(paper.studentId))
        return;
    for (QvQuestionInfo& question : paper.questions) {
        question.answer.clear();
        question.fullScore = 0;
    }
}
