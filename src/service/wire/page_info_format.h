// The page-info document, in which the service keeps a model paper that was made on a device. It holds only what
// locates the regions of a sheet. Its nested parts are sent as JSON values and come back as texts.
#pragma once

#include <json/forwards.h>

#include <array>

#include "paper/paper_info.h"
#include "service/wire/request.h"

QvRequest qvGetPageInfoRequest(const QvStation& station, const std::wstring& examCode);
QvRequest qvSetPageInfoRequest(const QvStation& station, const std::wstring& examCode, const QvPaperInfo& paperInfo,
                               const std::string& picUrl);

// False when the service holds none. The paper changes only on true. Throws QvBadPayload.
bool qvReadPageInfo(const Json::Value& document, QvPaperInfo& paper);

// Indexed by the service's number for the type, which has subjective questions and score boxes the other way round.
[[maybe_unused]] constexpr std::array kServiceQuestionTypes{QV_QUESTION_SINGLE_CHOICE, QV_QUESTION_MULTIPLE_CHOICE,
                                                            QV_QUESTION_SCORE_BOX, QV_QUESTION_SUBJECTIVE,
                                                            QV_QUESTION_RIGHT_WRONG};
