// What the marking service says about examinations, grades and subjects. Plain values, copied freely.
#pragma once

#include <string>

#include "paper/marking_mode.h"

enum QV_REGION_MODE : int {
    QV_REGION_MODE_SCHOOL = 0,
    QV_REGION_MODE_JOINT = 1,
    QV_REGION_MODE_UNIFIED = 2,  // one examination for a whole region
};

// The importType of an examination whose sheet was designed on the service.
constexpr int QV_IMPORT_TYPE_ANSWER_CARD = 3;

// One examination or homework form.
struct QvExamInfo {
    std::wstring examId;
    std::wstring examCode;  // the examination number, as typed or read from a sheet
    std::wstring examName;
    std::wstring sectionId;  // study-outline code of an error-registry form
    std::wstring gradeName;
    std::wstring subjectName;
    std::wstring userName;
    int uploadNum = 0;
    std::wstring createTime;  // local time
    QV_MARKING_MODE markingMode = QV_MARKING_MODE_UNSET;
    QV_REGION_MODE regionMode = QV_REGION_MODE_SCHOOL;
    int schoolUpload = 1;  // 0: only the region may upload
    int studentIdType = -1;
    int platformType = 0;
    int importType = 0;
    std::string schoolCode;    // of this device; no examination query touches it
    std::wstring examSheetId;  // the online answer card, if there is one
};

// Forms and examination papers are uploaded by different calls. The marking mode must be known.
bool qvIsHomeworkForm(const QvExamInfo& examInfo);

struct QvGradeInfo {
    std::wstring gradeName;
    std::string id;
    std::string schoolId;
};

struct QvSubjectInfo {
    std::wstring dicName;
    std::string id;
    std::string dicCode;
};
