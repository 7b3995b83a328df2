#include "service/wire/error_registry_format.h"

#include <algorithm>

#include "foundation/format.h"
#include "foundation/json.h"
#include "foundation/text.h"
#include "service/wire/rect_text.h"
#include "service/wire/reply.h"

namespace {

constexpr int kMaxFormRows = 1000;  // far more than fit on a sheet

struct FormService {
    const char* queryPath;
    const char* dataPath;
    const char* finishPath;
    const char* formMember;
    const char* rowCountMember;
};

constexpr FormService kChapterService{"/home/work/upload/assis/verfiy", "/home/work/upload/data",
                                      "/home/work/upload/all/notice",
                                      "obj.teachingAssistantsVo.teachingAssistantsAnswerSheet", "totalRows"};
constexpr FormService kOutlineService{"/home/work/upload/outline/verfiy", "/home/work/upload/outline/data",
                                      "/home/work/upload/outline/all/notice", "obj.outlineInfoVo", "questionRow"};

const FormService& serviceOf(QvFormKind kind) {
    return kind == QvFormKind::Outline ? kOutlineService : kChapterService;
}

const char* doubtText(bool doubtful) {
    return doubtful ? "1" : "0";
}

// "2,5" when the second and the fifth cell are filled.
std::string filledCellsText(const QvErrorGridInfo& strip) {
    std::string text;
    for (size_t i = 0; i < strip.cells.size(); ++i) {
        if (strip.cells[i].filled)
            text.append(text.empty() ? "" : ",").append(std::to_string(i + 1));
    }
    return text;
}

Json::Value stripJson(const QvErrorGridInfo& strip, size_t line, const std::string& sectionId) {
    Json::Value json;
    json["isDoubet"] = doubtText(std::ranges::any_of(strip.cells, &QvErrorGridCell::unsure));
    json["lineNum"] = std::to_string(line);
    json["numString"] = filledCellsText(strip);
    json["sectionId"] = sectionId;
    return json;
}

}  // namespace

QvFormKind qvFormKindOf(const std::wstring& formId) {
    return formId.starts_with(L'A') || formId.starts_with(L'a') ? QvFormKind::Outline : QvFormKind::Chapter;
}

QvRequest qvFormInfoRequest(const QvStation& station, QvFormKind kind, const std::wstring& formId) {
    return qvGetRequest(serviceOf(kind).queryPath, QvForm().add("mac", station.mac).add("id", formId));
}

QvRequest qvErrorRegistryDataRequest(const QvStation& station, const QvPaperInfo& paper, const std::string& imageUrl) {
    const std::wstring formId = qvPaperNumberText(paper.paperNumber);
    const std::string sectionId = lwWstringToUtf8(formId);
    const QvRoomSeatInfo& pupil = paper.studentId.roomSeatH;

    Json::Value json;
    json["mac"] = station.mac;
    json["sectionId"] = sectionId;
    json["className"] = lwWstringToUtf8(pupil.classNumber);
    json["studentNo"] = lwWstringToUtf8(pupil.seatNumber);
    json["isDoubet"] = doubtText(pupil.locationDoubt || pupil.classUnsure || pupil.seatUnsure);
    json["ossUrl"] = imageUrl;
    json["nameUrl"] = qvOssCropUrl(imageUrl, pupil.pos, pupil.pos, 0);
    for (size_t i = 0; i < paper.errorGrids.size(); ++i)
        json["uploadDetailVos"].append(stripJson(paper.errorGrids[i], i + 1, sectionId));
    return qvJsonRequest(serviceOf(qvFormKindOf(formId)).dataPath, lwJsonWrite(json));
}

QvRequest qvErrorRegistryFinishRequest(const QvStation& station, const std::wstring& formId) {
    return qvGetRequest(serviceOf(qvFormKindOf(formId)).finishPath, QvForm().add("mac", station.mac).add("id", formId));
}

void qvReadFormInfo(const Json::Value& document, QvFormKind kind, const std::wstring& formId, QvExamInfo& exam,
                    QvPaperInfo& paper) {
    const Json::Value& form = lwJsonFind(document, serviceOf(kind).formMember);
    const int rows = lwJsonGetInt(form, serviceOf(kind).rowCountMember);
    qvRequirePayload(rows >= 0 && rows <= kMaxFormRows, qvFormatWstring(L"表格行数%d，太多或太少", rows));

    exam.examCode = formId;
    exam.regionMode = QV_REGION_MODE_SCHOOL;
    exam.platformType = 0;
    exam.markingMode = QV_MARKING_MODE_ERROR_REGISTRY_FORM;
    exam.examName = qvJsonWstring(form, "name");
    exam.sectionId = kind == QvFormKind::Outline ? qvJsonWstring(form, "outlineCode") : L"";

    paper.examName = exam.examName;
    paper.paperCode = exam.sectionId;
    paper.errorGrids.assign(static_cast<size_t>(rows), {});
}
