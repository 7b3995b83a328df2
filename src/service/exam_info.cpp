#include "service/exam_info.h"

#include "foundation/check.h"

bool qvIsHomeworkForm(const QvExamInfo& examInfo) {
    if (examInfo.markingMode == QV_MARKING_MODE_TRACED || examInfo.markingMode == QV_MARKING_MODE_TRACELESS)
        return false;
    QV_ASSERT(examInfo.markingMode == QV_MARKING_MODE_ERROR_REGISTRY_FORM);
    return true;
}
