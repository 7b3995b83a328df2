// What the operator and the log call the enumerations.
#pragma once

#include <string>

#include "paper/page_location.h"
#include "paper/question.h"
#include "paper/task_state.h"

// Any other type or text is a failed check.
std::wstring qvQuestionTypeText(QV_QUESTION_TYPE type);
QV_QUESTION_TYPE qvQuestionTypeFromText(const std::wstring& text);

std::wstring qvPageLayoutText(QV_PAGE_LAYOUT layout);

// Of a set of QV_STUDENT_ID_TYPE bits.
std::wstring qvStudentIdModeText(int flags);
