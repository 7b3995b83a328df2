// Homework error-registry forms: the query for a form, one pupil's marks, and the notice that a batch is complete.
// "verfiy", "assis" and "isDoubet" are the service's own spellings.
#pragma once

#include <json/forwards.h>

#include "paper/paper_info.h"
#include "service/exam_info.h"
#include "service/wire/request.h"

// A form belongs to a chapter of a teaching aid or to a study outline.
enum class QvFormKind { Chapter, Outline };

QvFormKind qvFormKindOf(const std::wstring& formId);

QvRequest qvFormInfoRequest(const QvStation& station, QvFormKind kind, const std::wstring& formId);
QvRequest qvErrorRegistryDataRequest(const QvStation& station, const QvPaperInfo& paper, const std::string& imageUrl);
QvRequest qvErrorRegistryFinishRequest(const QvStation& station, const std::wstring& formId);

// Throws QvBadPayload, with nothing changed, for a row count that no form can have.
void qvReadFormInfo(const Json::Value& document, QvFormKind kind, const std::wstring& formId, QvExamInfo& exam,
                    QvPaperInfo& paper);
