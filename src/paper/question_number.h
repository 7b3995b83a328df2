// Question numbers as the operator writes them: "12", "12.3", "12-14", "12.1-12.4".
#pragma once

#include <compare>
#include <string>
#include <string_view>
#include <vector>

#include "paper/question.h"

struct QvQuestionNumber {
    int major = 0;
    int minor = 0;  // 0 or less: no sub-number

    // NOLINTNEXTLINE(modernize-use-nullptr): the check mistakes the generated comparison with 0 for a pointer
    auto operator<=>(const QvQuestionNumber&) const = default;
};

struct QvQuestionNumberRange {
    QvQuestionNumber from;
    QvQuestionNumber to;
};

// Any run of signs, then digits; nothing else is skipped. Too many digits saturate.
int qvParseSignedInt(std::wstring_view text);

QvQuestionNumber qvParseQuestionNumber(std::wstring_view text);
QvQuestionNumberRange qvParseQuestionNumberRange(std::wstring_view text);
std::wstring qvFormatQuestionNumber(QvQuestionNumber number);
std::wstring qvFormatQuestionNumberRange(QvQuestionNumberRange range);
std::wstring qvNormalizeQuestionNumber(std::wstring_view text);

// Gives the question the number after its predecessor's.
void qvAutoQuestionNumber(std::vector<QvQuestionInfo>& qis, std::size_t index);

bool qvQuestionNumberLess(const QvQuestionInfo& a, const QvQuestionInfo& b);
bool qvQuestionOrdinalLess(const QvQuestionInfo& a, const QvQuestionInfo& b);

// Sorts by number, then counts autoNo from 1 again.
void qvSortQuestions(std::vector<QvQuestionInfo>& qis);
