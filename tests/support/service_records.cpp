#include "support/service_records.h"

#include <algorithm>

#include "foundation/json.h"
#include "foundation/text.h"
#include "platform/clock.h"

namespace {

struct Refusal {
    int code;
    const char* message;
};

constexpr Refusal kNoSuchCall{404, "接口不存在"};
constexpr Refusal kNoSuchExam{5001, "考试不存在"};
constexpr Refusal kNoSuchCard{5002, "答题卡不存在"};
constexpr Refusal kNoSuchForm{5003, "登记表不存在"};
constexpr Refusal kAlreadyStored{5806, "数据已存在"};

constexpr Json::Int64 kCreateTimeMs = 1'767'225'600'000;

std::string utf8(const std::wstring& text) {
    return lwWstringToUtf8(text);
}

Json::Value object(std::initializer_list<std::pair<const char*, Json::Value>> members) {
    Json::Value json(Json::objectValue);
    for (const auto& [name, value] : members)
        json[name] = value;
    return json;
}

template <typename Record>
Record& recordOf(std::map<std::string, Record>& records, const std::string& key, Refusal missing) {
    if (! records.contains(key))
        throw missing;
    return records.at(key);
}

QvExamInfo& examOf(ServiceRecords& records, std::wstring QvExamInfo::*key, const std::string& value) {
    const auto exam = std::ranges::find(records.exams, lwUtf8ToWstring(value), key);
    if (exam == records.exams.end())
        throw Refusal(kNoSuchExam);
    return *exam;
}

// A list entry and the full record name the subject and the count differently; this has both.
Json::Value examJson(ServiceRecords& records, const QvExamInfo& exam) {
    const int uploaded = exam.uploadNum + static_cast<int>(records.sheetUrls[utf8(exam.examCode)].size());
    const bool isForm = exam.markingMode == QV_MARKING_MODE_ERROR_REGISTRY_FORM;
    return object({{"examId", utf8(exam.examId)},
                   {"examCode", utf8(exam.examCode)},
                   {"examName", utf8(exam.examName)},
                   {"gradeName", utf8(exam.gradeName)},
                   {"subject", utf8(exam.subjectName)},
                   {"subjectName", utf8(exam.subjectName)},
                   {"userName", utf8(exam.userName)},
                   {"uploadNum", uploaded},
                   {"disSucNum", uploaded},
                   {"createTime", kCreateTimeMs},
                   {"isHen", isForm ? 2 : int{exam.markingMode != QV_MARKING_MODE_TRACELESS}},
                   {"isMore", exam.regionMode},
                   {"unifiedUpload", exam.schoolUpload == 0 ? 1 : 0},
                   {"platformType", exam.platformType},
                   {"studentIdType", exam.studentIdType},
                   {"importType", exam.importType},
                   {"examSheetId", utf8(exam.examSheetId)}});
}

// Grades and subjects use their names as their ids.
Json::Value gradeList(const ServiceRecords& records) {
    std::set<std::wstring> seen{L""};
    Json::Value list(Json::arrayValue);
    for (const QvExamInfo& exam : records.exams) {
        const std::string name = utf8(exam.gradeName);
        if (seen.insert(exam.gradeName).second)
            list.append(object({{"id", name}, {"gradeName", name}, {"schoolId", kStandInSchoolCode}}));
    }
    return object({{"gradeDtoList", list}});
}

Json::Value subjectList(const ServiceRecords& records, const std::string& gradeId) {
    std::set<std::wstring> seen{L""};
    Json::Value list(Json::arrayValue);
    for (const QvExamInfo& exam : records.exams) {
        const std::string name = utf8(exam.subjectName);
        if (utf8(exam.gradeName) == gradeId && seen.insert(exam.subjectName).second)
            list.append(object({{"id", name}, {"dicName", name}, {"dicCode", name}}));
    }
    return object({{"subjectDtoList", list}});
}

bool passesFilters(const QvExamInfo& exam, const ReceivedCall& call) {
    const auto allows = [&](const char* filter, const std::wstring& value) {
        return call.field(filter).empty() || call.field(filter) == utf8(value);
    };
    return allows("gradeId", exam.gradeName) && allows("subjectCode", exam.subjectName) &&
           utf8(exam.examCode + L" " + exam.examName).find(call.field("keyWord")) != std::string::npos;
}

Json::Value examList(ServiceRecords& records, const ReceivedCall& call) {
    const int pageSize = std::max(1, lwLeadingInt(call.field("pageSize")));
    Json::Value page(Json::arrayValue);
    int found = 0;
    for (const QvExamInfo& exam : records.exams) {
        if (passesFilters(exam, call) && found++ / pageSize + 1 == lwLeadingInt(call.field("pageNo")))
            page.append(examJson(records, exam));
    }
    return object({{"pageTotal", (found + pageSize - 1) / pageSize}, {"examVos", page}});
}

Json::Value versionJson(const QvVersionInfo& offer) {
    const Json::Value release = object({{"useStatus", int{offer.updateMode == QV_UPDATE_MODE_FORCED}},
                                        {"version", utf8(offer.version)},
                                        {"content", utf8(offer.content)},
                                        {"versionUrl", offer.url}});
    return object({{"isNewVersion", int{offer.updateMode != QV_UPDATE_MODE_NONE}}, {"VersionControlVo", release}});
}

Json::Value modelPaperJson(const ServiceRecords& records, const std::string& examCode) {
    if (! records.modelPapers.contains(examCode))
        return object({{"isExist", 0}});
    Json::Value stored = records.modelPapers.at(examCode);
    for (const char* part : {"pageInfo", "studentInfo", "questionInfo"})
        stored[part] = lwJsonWrite(stored[part]);
    return object({{"isExist", 1}, {"examPageInfoPo", stored}});
}

Json::Value formJson(ServiceRecords& records, const ReceivedCall& call) {
    const ServiceRecords::Form& form = recordOf(records.forms, call.field("id"), kNoSuchForm);
    if (call.http.path.ends_with("/outline/verfiy")) {
        return object({{"outlineInfoVo",
                        object({{"name", form.name}, {"questionRow", form.rows}, {"outlineCode", call.field("id")}})}});
    }
    const Json::Value sheet = object({{"name", form.name}, {"totalRows", form.rows}});
    return object({{"teachingAssistantsVo", object({{"teachingAssistantsAnswerSheet", sheet}})}});
}

void carryOut(ServiceRecords& records, const ReceivedCall& call) {
    switch (call.call) {
        case Call::SetModel:
            if (! records.modelPapers.emplace(call.field("examCode"), call.jsonBody()).second)
                throw Refusal(kAlreadyStored);
            break;
        case Call::ReplaceCard:
            recordOf(records.cards, call.field("examSheetId"), kNoSuchCard);
            examOf(records, &QvExamInfo::examId, call.field("examId")).examSheetId =
                lwUtf8ToWstring(call.field("examSheetId"));
            break;
        case Call::Sheet: records.sheetUrls[call.field("examineNo")].insert(call.field("picBase64")); break;
        case Call::Unrecognised:
            records.unrecognised.push_back({std::to_string(records.unrecognised.size() + 1), call.field("examineNo"),
                                            call.field("mac"), call.field("ossUrl"), lwLeadingInt(call.field("num"))});
            break;
        case Call::UnrecognisedFetched:
            for (UnrecognisedSet& set : records.unrecognised)
                set.downloaded |= set.id == call.field("id");
            break;
        case Call::Unknown: throw Refusal(kNoSuchCall);
        default: break;
    }
}

Json::Value payloadOf(ServiceRecords& records, const ReceivedCall& call) {
    switch (call.call) {
        case Call::Time: return object({{"sysTime", Json::Int64{qvNowMs() + records.clockOffsetMs}}});
        case Call::Version: return versionJson(records.update);
        case Call::School:
            return object({{"schoolName", utf8(kStandInSchoolName)}, {"schoolCode", kStandInSchoolCode}});
        case Call::Grades: return gradeList(records);
        case Call::Subjects: return subjectList(records, call.field("gradeId"));
        case Call::ExamList: return examList(records, call);
        case Call::Exam: return examJson(records, examOf(records, &QvExamInfo::examCode, call.field("examHomeworkNo")));
        case Call::GetModel: return modelPaperJson(records, call.field("examCode"));
        case Call::CardQrCode:
            return object({{"examId", recordOf(records.cards, call.field("qrCodeMsgId"), kNoSuchCard).examId},
                           {"examSheetId", call.field("qrCodeMsgId")}});
        case Call::CardExam: return examJson(records, examOf(records, &QvExamInfo::examId, call.field("examId")));
        case Call::Card: return recordOf(records.cards, call.field("examSheetId"), kNoSuchCard).layout;
        case Call::Form: return formJson(records, call);
        default: return {};
    }
}

}  // namespace

std::string answerCall(ServiceRecords& records, const ReceivedCall& call) {
    try {
        carryOut(records, call);
        return successReply(call.call, payloadOf(records, call));
    } catch (const Refusal& refusal) {
        return refusalReply(call.call, refusal.code, refusal.message);
    }
}
