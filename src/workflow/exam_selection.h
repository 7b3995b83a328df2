// The examination list and the choice from it. Each request runs on the work-flow thread.
#pragma once

#include <string>

#include "service/exam_info.h"

// Closes the wait box. Pages count from 1.
void qvPostUpdateExamList(const QvGradeInfo& grade, const QvSubjectInfo& subject, const std::wstring& keyword,
                          int pageNo, bool refreshGrades);

void qvPostUpdateSubjectList(const QvGradeInfo& grade);

// Fetches the examination with its model paper and goes on to check sheets against it. Closes the wait box.
void qvPostSelectExam(const std::wstring& examCode);
