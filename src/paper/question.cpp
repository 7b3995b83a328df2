#include "paper/question.h"

#include "foundation/check.h"

void qvSplitQuestions(const std::vector<QvQuestionInfo>& qis, std::vector<QvQuestionInfo>& outChoice,
                      std::vector<QvQuestionInfo>& outSubjective) {
    QV_ASSERT(&qis != &outChoice);
    QV_ASSERT(&qis != &outSubjective);
    QV_ASSERT(&outChoice != &outSubjective);
    outChoice.clear();
    outSubjective.clear();
    for (const QvQuestionInfo& question : qis) {
        const bool subjective = question.type == QV_QUESTION_SUBJECTIVE || question.type == QV_QUESTION_SCORE_BOX;
        (subjective ? outSubjective : outChoice).push_back(question);
    }
}
