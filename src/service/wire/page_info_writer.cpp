#include <json/value.h>

#include <algorithm>

#include "foundation/check.h"
#include "foundation/json.h"
#include "foundation/text.h"
#include "service/wire/identity_area.h"
#include "service/wire/page_info_format.h"
#include "service/wire/rect_text.h"

namespace {

Json::Value rectJson(const cv::Rect& rect) {
    Json::Value json;
    json["x"] = rect.x;
    json["y"] = rect.y;
    json["width"] = rect.width;
    json["height"] = rect.height;
    return json;
}

Json::Value itemsJson(const std::vector<cv::Rect>& rects, const std::vector<std::wstring>& texts) {
    Json::Value items(Json::arrayValue);
    for (size_t i = 0; i < rects.size(); ++i)
        items.append(rectJson(rects[i]))["text"] = lwWstringToUtf8(texts[i]);
    return items;
}

Json::Value pageJson(const cv::Rect& rect, const QvPageLocation& page, const std::string& picUrl) {
    Json::Value json;
    json["width"] = rect.width;
    json["height"] = rect.height;
    json["picUrl"] = qvOssCropUrl(picUrl, rect, rect, 0);
    json["keepAspectRatio"] = page.kind;
    return json;
}

Json::Value digitColumnsJson(const QvStudentIdInfo& id) {
    Json::Value columns;
    if (id.type == QV_STUDENT_ID_HANDWRITTEN)
        columns.append(itemsJson(id.handwritten.itemPos, std::vector<std::wstring>(id.handwritten.itemPos.size())));
    if (id.type == QV_STUDENT_ID_NUMBER) {
        const auto& studentItemPos = id.number.itemPos;
        const auto& studentItemText = id.number.itemText;
        for (size_t i = 0; i < studentItemPos.size(); ++i) {
            QV_ASSERT(studentItemPos[i].size() == studentItemText[i].size());
            columns.append(itemsJson(studentItemPos[i], studentItemText[i]));
        }
    }
    return columns;
}

Json::Value studentJson(const QvPaperInfo& paperInfo) {
    QV_ASSERT(paperInfo.studentId.number.itemPos.size() == paperInfo.studentId.number.itemText.size());
    Json::Value json;
    json["isManuallyPosition"] = paperInfo.studentId.number.manualPosition ? 1 : 0;
    json["pos"] = rectJson(qvIdentityArea(paperInfo.studentId).value_or(cv::Rect()));
    if (Json::Value columns = digitColumnsJson(paperInfo.studentId); ! columns.empty())
        json["itemPos"] = std::move(columns);
    json["absentInfo"]["type"] = paperInfo.absent.kind;
    json["absentInfo"]["pos"] = rectJson(paperInfo.absent.pos);
    return json;
}

int serviceTypeOf(QV_QUESTION_TYPE type) {
    const auto* found = std::find(kServiceQuestionTypes.begin(), kServiceQuestionTypes.end() - 1, type);
    return static_cast<int>(found - kServiceQuestionTypes.begin());
}

Json::Value questionJson(const QvQuestionInfo& question) {
    QV_ASSERT(question.itemPos.size() == question.itemText.size());
    Json::Value json;
    json["no"] = lwWstringToUtf8(question.questionNo);
    json["answer"] = lwWstringToUtf8(question.answer);
    json["autoNo"] = question.autoNo;
    json["type"] = serviceTypeOf(question.type);
    json["score"] = question.fullScore;
    json["halfPoint"] = question.halfPoint;
    for (const cv::Rect& rect : question.pos)
        json["pos"].append(rectJson(rect));
    if (! question.itemPos.empty())
        json["itemPos"] = itemsJson(question.itemPos, question.itemText);
    return json;
}

Json::Value examKeyJson(const QvStation& station, const std::wstring& examCode) {
    Json::Value json;
    json["mac"] = station.mac;
    json["examCode"] = lwWstringToUtf8(examCode);
    return json;
}

}  // namespace

QvRequest qvGetPageInfoRequest(const QvStation& station, const std::wstring& examCode) {
    return qvJsonRequest("/upload/get/exam/page/info", lwJsonWrite(examKeyJson(station, examCode)));
}

QvRequest qvSetPageInfoRequest(const QvStation& station, const std::wstring& examCode, const QvPaperInfo& paperInfo,
                               const std::string& picUrl) {
    QV_ASSERT(paperInfo.pagePos.size());  // NOLINT(readability-container-size-empty)
    QV_ASSERT(paperInfo.pages.size() >= paperInfo.pagePos.size());
    Json::Value json = examKeyJson(station, examCode);
    json["picUrl"] = picUrl;
    json["ocrType"] = paperInfo.locateMethod == QV_LOCATE_BY_MATCHING ? 1 : 0;
    for (size_t i = 0; i < paperInfo.pagePos.size(); ++i)
        json["pageInfo"].append(pageJson(paperInfo.pagePos[i], paperInfo.pages[i], picUrl));
    json["studentType"] = paperInfo.studentId.type;
    json["studentInfo"] = studentJson(paperInfo);
    for (const QvQuestionInfo& question : paperInfo.questions)
        json["questionInfo"].append(questionJson(question));
    return qvJsonRequest("/upload/set/exam/page/info", lwJsonWrite(json));
}
