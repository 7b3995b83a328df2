// Answer cards designed on the service: the requests, and the model paper that a card's layout gives.
#pragma once

#include <json/forwards.h>

#include "paper/paper_info.h"
#include "service/exam_info.h"
#include "service/wire/request.h"

QvRequest qvCardQrCodeRequest(const std::wstring& qrId);
QvRequest qvCardExamRequest(const QvStation& station, const std::wstring& examId);
QvRequest qvReplaceCardRequest(const std::wstring& examId, const std::wstring& examSheetId);
QvRequest qvCardRequest(const std::wstring& examId, const std::wstring& examSheetId);

// The marking mode decides whether a written question is a score box or an answer area.
// Throws QvBadPayload and then leaves the paper as it was.
void qvReadAnswerCard(const Json::Value& document, QV_MARKING_MODE markingMode, QvPaperInfo& paper);

// The pupil's identity area of a card whose pages cover the bound. Throws QvBadPayload.
QvStudentIdInfo qvReadAnswerCardIdentity(const Json::Value& card, const cv::Rect& bound);
