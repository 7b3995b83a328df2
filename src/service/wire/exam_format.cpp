#include "service/wire/exam_format.h"

#include "foundation/json.h"
#include "foundation/text.h"
#include "foundation/time.h"
#include "service/wire/reply.h"

namespace {

constexpr int kExamsPerPage = 15;
constexpr int kSchoolOfDevice = 4;  // "type" of the school service

const Json::Value& payloadList(const Json::Value& document, const std::string& key) {
    const Json::Value& list = lwJsonFind(qvCommonPayload(document), key);
    qvRequirePayload(list.isArray(), L"json的obj." + lwUtf8ToWstring(key) + L"字段不正确");
    return list;
}

// What a list entry and the full record spell alike.
void readExamSummary(const Json::Value& json, QvExamInfo& exam) {
    exam.examCode = qvJsonWstring(json, "examCode");
    exam.examName = qvJsonWstring(json, "examName") + (lwJsonGetInt(json, "isTwo") != 0 ? L"(二卷)" : L"");
    exam.gradeName = qvJsonWstring(json, "gradeName");
    exam.userName = qvJsonWstring(json, "userName");
    exam.createTime = qvMsToDateTimeText(lwJsonGetInt64(json, "createTime"));
}

QV_MARKING_MODE markingModeOf(int isHen) {
    if (isHen == 0)
        return QV_MARKING_MODE_TRACELESS;
    return isHen == 1 ? QV_MARKING_MODE_TRACED : QV_MARKING_MODE_ERROR_REGISTRY_FORM;
}

QV_REGION_MODE regionModeOf(int isMore) {
    if (isMore == 0)
        return QV_REGION_MODE_SCHOOL;
    return isMore == 1 ? QV_REGION_MODE_JOINT : QV_REGION_MODE_UNIFIED;
}

}  // namespace

QvRequest qvServerTimeRequest(const QvStation& station) {
    return qvDispatcherRequest(
        QvForm().add("_platform", station.platform).add("dispatcher", QV_DISPATCHER_TIME).add("mac", station.mac));
}

QvRequest qvSchoolInfoRequest(const QvStation& station) {
    QvForm form;
    form.add("_platform", station.platform).add("dispatcher", QV_DISPATCHER_SCHOOL);
    return qvDispatcherRequest(form.add("type", kSchoolOfDevice).add("mac", station.mac));
}

QvRequest qvGradeListRequest(const QvStation& station) {
    return qvGetRequest("/upload/get/school/grade/info", QvForm().add("mac", station.mac));
}

QvRequest qvSubjectListRequest(const QvGradeInfo& grade) {
    return qvGetRequest("/upload/get/school/subject/info",
                        QvForm().add("gradeId", grade.id).add("schoolId", grade.schoolId));
}

QvRequest qvExamListRequest(const QvStation& station, const QvGradeInfo& grade, const QvSubjectInfo& subject,
                            const std::wstring& keyword, int pageNo) {
    Json::Value query;
    query["mac"] = station.mac;
    query["pageNo"] = pageNo;
    query["pageSize"] = kExamsPerPage;
    if (! keyword.empty())
        query["keyWord"] = lwWstringToUtf8(keyword);
    if (! grade.id.empty())
        query["gradeId"] = grade.id;
    if (! subject.dicCode.empty())
        query["subjectCode"] = subject.dicCode;
    return qvJsonRequest("/upload/list/exam/info", lwJsonWrite(query));
}

QvRequest qvExamInfoRequest(const QvStation& station, const std::wstring& examCode) {
    return qvGetRequest("/upload/get/exam_homework/info",
                        QvForm().add("mac", station.mac).add("examHomeworkNo", examCode));
}

std::vector<QvGradeInfo> qvReadGradeList(const Json::Value& document) {
    std::vector<QvGradeInfo> grades;
    for (const Json::Value& json : payloadList(document, "gradeDtoList")) {
        grades.push_back({.gradeName = qvJsonWstring(json, "gradeName"),
                          .id = lwJsonGetString(json, "id"),
                          .schoolId = lwJsonGetString(json, "schoolId")});
    }
    return grades;
}

std::vector<QvSubjectInfo> qvReadSubjectList(const Json::Value& document) {
    std::vector<QvSubjectInfo> subjects;
    for (const Json::Value& json : payloadList(document, "subjectDtoList")) {
        subjects.push_back({.dicName = qvJsonWstring(json, "dicName"),
                            .id = lwJsonGetString(json, "id"),
                            .dicCode = lwJsonGetString(json, "dicCode")});
    }
    return subjects;
}

std::vector<QvExamInfo> qvReadExamList(const Json::Value& document, int& pageTotal) {
    const Json::Value& payload = qvCommonPayload(document);
    const Json::Value& list = qvJsonArrayAt(payload, "examVos");
    pageTotal = list.isArray() ? lwJsonGetInt(payload, "pageTotal") : 0;

    std::vector<QvExamInfo> exams;
    for (const Json::Value& json : list) {
        QvExamInfo& exam = exams.emplace_back();
        readExamSummary(json, exam);
        exam.subjectName = qvJsonWstring(json, "subjectName");
        exam.uploadNum = lwJsonGetInt(json, "disSucNum");
    }
    return exams;
}

void qvReadExamInfo(const Json::Value& payload, QvExamInfo& exam) {
    readExamSummary(payload, exam);
    exam.examId = qvJsonWstring(payload, "examId");
    exam.sectionId.clear();
    exam.subjectName = qvJsonWstring(payload, "subject");
    exam.uploadNum = lwJsonGetInt(payload, "uploadNum");
    exam.markingMode = markingModeOf(lwJsonGetInt(payload, "isHen"));
    exam.regionMode = regionModeOf(lwJsonGetInt(payload, "isMore"));
    exam.schoolUpload = lwJsonGetInt(payload, "unifiedUpload") == 0 ? 1 : 0;
    exam.platformType = lwJsonGetInt(payload, "platformType") != 0 ? 1 : 0;
    exam.studentIdType = lwJsonGetInt(payload, "studentIdType");
    exam.importType = lwJsonGetInt(payload, "importType");
    exam.examSheetId = qvJsonWstring(payload, "examSheetId");
}
