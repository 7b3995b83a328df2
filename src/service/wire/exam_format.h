// The queries about the school and its examinations, and their replies. Readers throw QvBadPayload.
#pragma once

#include <json/forwards.h>

#include <vector>

#include "service/exam_info.h"
#include "service/wire/request.h"

QvRequest qvServerTimeRequest(const QvStation& station);
QvRequest qvSchoolInfoRequest(const QvStation& station);
QvRequest qvGradeListRequest(const QvStation& station);
QvRequest qvSubjectListRequest(const QvGradeInfo& grade);
QvRequest qvExamListRequest(const QvStation& station, const QvGradeInfo& grade, const QvSubjectInfo& subject,
                            const std::wstring& keyword, int pageNo);
QvRequest qvExamInfoRequest(const QvStation& station, const std::wstring& examCode);

std::vector<QvGradeInfo> qvReadGradeList(const Json::Value& document);
std::vector<QvSubjectInfo> qvReadSubjectList(const Json::Value& document);
std::vector<QvExamInfo> qvReadExamList(const Json::Value& document, int& pageTotal);

// Fills every field but schoolCode from the payload object of either envelope.
void qvReadExamInfo(const Json::Value& payload, QvExamInfo& exam);
