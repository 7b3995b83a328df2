// How the upload forms present a pupil's identity.
#pragma once

#include "paper/paper_info.h"
#include "service/exam_info.h"

constexpr int kQuarterTurn = 90;  // degrees

// The value of "codeType".
enum QV_IDENTITY_FORM : int { QV_IDENTITY_FORM_GRID = 0, QV_IDENTITY_FORM_CODE = 1 };

// Otherwise the identity goes in the class and seat fields, as a school's own barcodes do.
inline bool qvIsSentAsCode(const QvStudentIdInfo& id, const QvExamInfo& exam) {
    return (id.type & QV_STUDENT_ID_ANY_QR_CODE) != 0 ||
           (id.type == QV_STUDENT_ID_BAR_CODE && exam.regionMode != QV_REGION_MODE_SCHOOL);
}

inline int qvCodeRotation(const QvStudentIdInfo& id) {
    return id.type == QV_STUDENT_ID_BAR_CODE ? 0 : kQuarterTurn;
}
