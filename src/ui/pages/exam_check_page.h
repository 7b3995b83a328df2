// The page on which the operator confirms a proposed examination.
#pragma once

#include "service/exam_info.h"
#include "ui/step_page.h"

class QvExamCheckPage : public QvStepPage {
public:
    explicit QvExamCheckPage(QvPageHost& pageHost);

    void showExamInfo(const QvExamInfo& exam);
};
