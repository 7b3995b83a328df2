#include "paper/texts.h"

#include <utility>

#include "foundation/check.h"
#include "paper/student_id.h"

namespace {

// A type's first text is the one shown; the later ones are only understood.
constexpr std::pair<QV_QUESTION_TYPE, const wchar_t*> kQuestionTypes[] = {
    {QV_QUESTION_SINGLE_CHOICE, L"单选题"}, {QV_QUESTION_MULTIPLE_CHOICE, L"多选题"},
    {QV_QUESTION_SUBJECTIVE, L"主观题"},    {QV_QUESTION_SCORE_BOX, L"登分框"},
    {QV_QUESTION_SCORE_BOX, L"评分框"},     {QV_QUESTION_RIGHT_WRONG, L"对错批注框"},
    {QV_QUESTION_RIGHT_WRONG, L"对错批注"},
};

constexpr std::pair<QV_PAGE_LAYOUT, const wchar_t*> kPageLayouts[] = {
    {QV_PAGE_LAYOUT_AUTO, L"自动识别"},           {QV_PAGE_LAYOUT_UNKNOWN, L"无法识别"},
    {QV_PAGE_LAYOUT_TOP_BOTTOM, L"双面上下对折"}, {QV_PAGE_LAYOUT_LEFT_RIGHT, L"双面左右对折"},
    {QV_PAGE_LAYOUT_FOLDED, L"双面对折"},         {QV_PAGE_LAYOUT_SINGLE, L"单面"},
};

// In the order in which they are listed to the operator.
constexpr std::pair<QV_STUDENT_ID_TYPE, const wchar_t*> kStudentIdKinds[] = {
    {QV_STUDENT_ID_ROOM_SEAT_H, L"横向填涂班级座位"}, {QV_STUDENT_ID_ROOM_SEAT_V, L"竖向填涂班级座位"},
    {QV_STUDENT_ID_QR_CODE, L"二维码考号"},           {QV_STUDENT_ID_NUMBER, L"填涂学生考号"},
    {QV_STUDENT_ID_HANDWRITTEN, L"手写学生考号"},     {QV_STUDENT_ID_REGIONAL_QR_CODE, L"区域版二维码考号"},
    {QV_STUDENT_ID_BAR_CODE, L"条纹码学生考号"},
};

}  // namespace

std::wstring qvQuestionTypeText(QV_QUESTION_TYPE type) {
    for (const auto& [known, text] : kQuestionTypes) {
        if (known == type)
            return text;
    }
    QV_ASSERT(false);
}

QV_QUESTION_TYPE qvQuestionTypeFromText(const std::wstring& text) {
    for (const auto& [type, known] : kQuestionTypes) {
        if (known == text)
            return type;
    }
    QV_ASSERT(false);
}

std::wstring qvPageLayoutText(QV_PAGE_LAYOUT layout) {
    for (const auto& [known, text] : kPageLayouts) {
        if (known == layout)
            return text;
    }
    return L"未知错误";
}

std::wstring qvStudentIdModeText(int flags) {
    if (flags == QV_STUDENT_ID_AUTO)
        return L"自动识别";
    std::wstring names;
    for (const auto& [kind, name] : kStudentIdKinds) {
        if (flags & kind)
            names.append(names.empty() ? L"" : L",").append(name);
    }
    return names.empty() ? L"错误" : names;
}
