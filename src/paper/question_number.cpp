#include "paper/question_number.h"

#include <algorithm>
#include <limits>

#include "foundation/check.h"
#include "foundation/text.h"

namespace {

int successor(int number) {
    return number < std::numeric_limits<int>::max() ? number + 1 : number;
}

QvQuestionNumber successor(QvQuestionNumber number) {
    return number.minor > 0 ? QvQuestionNumber{number.major, successor(number.minor)}
                            : QvQuestionNumber{successor(number.major)};
}

}  // namespace

int qvParseSignedInt(std::wstring_view text) {
    const std::wstring_view signs = text.substr(0, text.find_first_not_of(L"+-"));
    text.remove_prefix(signs.size());
    const std::wstring digits(text.substr(0, text.find_first_not_of(L"0123456789")));
    return lwLeadingInt(std::ranges::count(signs, L'-') % 2 ? L"-" + digits : digits);
}

QvQuestionNumber qvParseQuestionNumber(std::wstring_view text) {
    const std::size_t point = text.find(L'.');
    return {qvParseSignedInt(text.substr(0, point)), point == text.npos ? 0 : qvParseSignedInt(text.substr(point + 1))};
}

QvQuestionNumberRange qvParseQuestionNumberRange(std::wstring_view text) {
    const std::size_t dash = text.find(L'-');
    const QvQuestionNumber from = qvParseQuestionNumber(text.substr(0, dash));
    return {from, dash == text.npos ? from : qvParseQuestionNumber(text.substr(dash + 1))};
}

std::wstring qvFormatQuestionNumber(QvQuestionNumber number) {
    return std::to_wstring(number.major) + (number.minor > 0 ? L"." + std::to_wstring(number.minor) : L"");
}

std::wstring qvFormatQuestionNumberRange(QvQuestionNumberRange range) {
    const bool spans = range.from.major < range.to.major || (range.from < range.to && range.to.minor > 0);
    return qvFormatQuestionNumber(range.from) + (spans ? L"-" + qvFormatQuestionNumber(range.to) : L"");
}

std::wstring qvNormalizeQuestionNumber(std::wstring_view text) {
    return qvFormatQuestionNumberRange(qvParseQuestionNumberRange(text));
}

void qvAutoQuestionNumber(std::vector<QvQuestionInfo>& qis, std::size_t index) {
    QV_ASSERT(index < qis.size());
    const QvQuestionNumber previous =
        index > 0 ? qvParseQuestionNumberRange(qis[index - 1].questionNo).to : QvQuestionNumber();
    qis[index].questionNo = qvFormatQuestionNumber(successor(previous));
}

bool qvQuestionNumberLess(const QvQuestionInfo& a, const QvQuestionInfo& b) {
    return qvParseQuestionNumberRange(a.questionNo).from < qvParseQuestionNumberRange(b.questionNo).from;
}

bool qvQuestionOrdinalLess(const QvQuestionInfo& a, const QvQuestionInfo& b) {
    return a.autoNo < b.autoNo;
}

void qvSortQuestions(std::vector<QvQuestionInfo>& qis) {
    std::ranges::stable_sort(qis, qvQuestionNumberLess);
    for (int ordinal = 0; QvQuestionInfo & question : qis)
        question.autoNo = ++ordinal;
}
