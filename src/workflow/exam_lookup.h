// Fetches an examination together with a model paper that sheets can be matched against.
#pragma once

#include "workflow/service_call.h"

struct QvExamLookup {
    QvCallResult result;
    QvExamInfo examInfo;
    QvPaperInfo standardPaper;
    bool hasStandard = false;  // the service holds a model paper
};

QvExamLookup qvFetchExamByPaperNumber(QvServer& server, const QvPaperNumberInfo& number);
QvExamLookup qvFetchExamByExamNumber(QvServer& server, const std::wstring& examCode);

// Downloads the pages of a model paper that is located by matching, and computes their features.
// Any other paper, and one that has its features, needs nothing.
bool qvDownloadStandardImages(QvPaperInfo& paper, std::wstring& message);

// Makes a successful lookup the selected examination.
void qvSelectExam(const QvExamLookup& lookup);

// Why this school may not upload sheets of the examination; empty when it may.
std::wstring qvUploadRefusal(const QvExamInfo& exam, bool hasStandard);

inline constexpr wchar_t kEmptyPaperNumber[] = L"试卷编号为空";
