#include <algorithm>

#include "foundation/format.h"
#include "foundation/json.h"
#include "paper/paper_limits.h"
#include "service/wire/model_paper_rules.h"
#include "service/wire/page_info_format.h"
#include "service/wire/reply.h"

namespace {

constexpr size_t kMinColumnCells = 2;

struct DigitColumns {
    std::vector<std::vector<cv::Rect>> rects;
    std::vector<std::vector<std::wstring>> texts;
};

Json::Value nestedPart(const Json::Value& stored, const std::string& key, Json::ValueType type,
                       const std::wstring& fault) {
    Json::Value part;
    qvRequirePayload(lwJsonParse(lwJsonGetString(stored, key), part) && part.type() == type, fault);
    return part;
}

cv::Rect rectOf(const Json::Value& json) {
    return {lwJsonGetInt(json, "x"), lwJsonGetInt(json, "y"), lwJsonGetInt(json, "width"),
            lwJsonGetInt(json, "height")};
}

std::vector<cv::Rect> rectsOf(const Json::Value& array) {
    std::vector<cv::Rect> rects;
    for (const Json::Value& json : array)
        rects.push_back(rectOf(json));
    return rects;
}

std::vector<std::wstring> textsOf(const Json::Value& array) {
    std::vector<std::wstring> texts;
    for (const Json::Value& json : array)
        texts.push_back(qvJsonWstring(json, "text"));
    return texts;
}

// Positions are not stored: the pages lie side by side from x 0.
void readPages(const Json::Value& pages, QvPaperInfo& paper) {
    qvRequirePayload(pages.size() <= kQvMaxPages, qvFormatWstring(L"页面数量%d，太多或太少", pages.size()));
    paper.pages.resize(pages.size());
    paper.pagePos.clear();
    paper.pageUrls.clear();
    int left = 0;
    for (Json::ArrayIndex i = 0; i < pages.size(); ++i) {
        const cv::Rect rect(cv::Point(left, 0), rectOf(pages[i]).size());
        qvRequirePayload(qvHasSaneCoordinates(rect), qvFormatWstring(L"第%d页的页面大小不正确", i));
        left += rect.width;
        paper.pagePos.push_back(rect);
        paper.pageUrls.push_back(lwJsonGetString(pages[i], "picUrl"));
        paper.pages[i].marks.clear();
        if (const int kind = lwJsonGetInt(pages[i], "keepAspectRatio"); kind != 0)
            paper.pages[i].kind = kind;
    }
    qvRequireUsablePages(paper);
}

DigitColumns readDigitColumns(const Json::Value& student) {
    const std::wstring fault = L"学生身份信息子项不正确";
    const Json::Value& array = qvJsonArrayAt(student, "itemPos");
    qvRequirePayload(array.size() <= kQvMaxDigits, fault);
    DigitColumns columns;
    for (const Json::Value& column : array) {
        qvRequirePayload(column.isArray() && column.size() <= kQvMaxOptions, fault);
        columns.rects.push_back(rectsOf(column));
        columns.texts.push_back(textsOf(column));
        qvRequirePayload(std::ranges::all_of(columns.rects.back(), qvHasSaneCoordinates), fault);
    }
    return columns;
}

void setFilledNumber(const cv::Rect& area, const DigitColumns& columns, QvStudentNumberInfo& number) {
    const auto isReadable = [](const std::vector<cv::Rect>& column) { return column.size() >= kMinColumnCells; };
    qvRequirePayload(! columns.rects.empty() && std::ranges::all_of(columns.rects, isReadable),
                     L"填涂学生考号位置信息不正确");
    number.pos = area;
    number.itemPos = columns.rects;
    number.itemText = columns.texts;
    qvMarkCertain(number);
}

void setHandwrittenNumber(const cv::Rect& area, const DigitColumns& columns, QvHandwrittenNumberInfo& number) {
    qvRequirePayload(columns.rects.size() == 1 && ! columns.rects[0].empty(), L"手写学生考号位置信息不正确");
    number.pos = area;
    number.itemPos = columns.rects[0];
    qvMarkCertain(number);
}

void readStudentId(const Json::Value& student, QvStudentIdInfo& id) {
    const cv::Rect area = rectOf(lwJsonFind(student, "pos"));
    qvRequirePayload(qvHasSaneCoordinates(area), L"学生信息的位置超出范围");
    id.number.manualPosition = lwJsonGetInt(student, "isManuallyPosition") != 0;
    const DigitColumns columns = readDigitColumns(student);

    switch (id.type) {
        case QV_STUDENT_ID_ROOM_SEAT_H: id.roomSeatH = qvModelRoomSeat(area); break;
        case QV_STUDENT_ID_ROOM_SEAT_V: id.roomSeatV = qvModelRoomSeat(area); break;
        case QV_STUDENT_ID_QR_CODE:
        case QV_STUDENT_ID_REGIONAL_QR_CODE:
        case QV_STUDENT_ID_ANY_QR_CODE:
        case QV_STUDENT_ID_BAR_CODE: id.code = qvModelStudentCode(area); break;
        case QV_STUDENT_ID_NUMBER: setFilledNumber(area, columns, id.number); break;
        case QV_STUDENT_ID_HANDWRITTEN: setHandwrittenNumber(area, columns, id.handwritten); break;
        default: break;
    }
}

void readAbsentMark(const Json::Value& json, QvFillResult& absent) {
    const int kind = lwJsonGetInt(json, "type");
    if (kind == 0)
        return;
    absent.kind = static_cast<QV_FILL_KIND>(kind);
    absent.pos = rectOf(lwJsonFind(json, "pos"));
    qvRequirePayload(qvHasSaneCoordinates(absent.pos), L"缺考信息的位置超出范围");
}

QvQuestionInfo readQuestion(const Json::Value& json) {
    const auto serviceType = static_cast<size_t>(lwJsonGetInt(json, "type"));
    QvQuestionInfo question;
    question.type = kServiceQuestionTypes.at(std::min(serviceType, kServiceQuestionTypes.size() - 1));
    question.questionNo = qvJsonWstring(json, "no");
    question.autoNo = lwJsonGetInt(json, "autoNo");
    question.fullScore = lwJsonGetDouble(json, "score");
    question.halfPoint = lwJsonGetDouble(json, "halfPoint");
    question.answer = qvJsonWstring(json, "answer");
    const Json::Value& areas = qvJsonArrayAt(json, "pos");
    const Json::Value& options = qvJsonArrayAt(json, "itemPos");
    qvRequirePayload(areas.size() <= kQvMaxQuestionAreas && options.size() <= kQvMaxOptions,
                     qvFormatWstring(L"第%d题 位置为空或不正确", question.autoNo));
    question.pos = rectsOf(areas);
    question.itemPos = rectsOf(options);
    question.itemText = textsOf(options);
    question.itemProb.resize(question.itemPos.size());
    qvMarkCertain(question);
    qvRequireUsableQuestion(question);
    return question;
}

void readStoredPaper(const Json::Value& stored, QvPaperInfo& paper) {
    paper.locateMethod = lwJsonGetInt(stored, "ocrType") != 0 ? QV_LOCATE_BY_MATCHING : QV_LOCATE_BY_MARKS;
    readPages(nestedPart(stored, "pageInfo", Json::arrayValue, L"页面信息为空或不正确"), paper);

    const Json::Value student = nestedPart(stored, "studentInfo", Json::objectValue, L"学生身份信息不存在或不正确");
    paper.studentId.type = static_cast<QV_STUDENT_ID_TYPE>(lwJsonGetInt(stored, "studentType"));
    readStudentId(student, paper.studentId);
    readAbsentMark(lwJsonFind(student, "absentInfo"), paper.absent);

    const Json::Value questions = nestedPart(stored, "questionInfo", Json::arrayValue, L"题目信息为空或不正确");
    qvRequirePayload(questions.size() <= kQvMaxQuestions, qvFormatWstring(L"题目数量%d，太多", questions.size()));
    paper.questions.clear();
    for (const Json::Value& json : questions)
        paper.questions.push_back(readQuestion(json));
}

}  // namespace

bool qvReadPageInfo(const Json::Value& document, QvPaperInfo& paper) {
    const Json::Value& payload = qvCommonPayload(document);
    if (lwJsonGetInt(payload, "isExist") == 0)
        return false;
    const Json::Value& stored = lwJsonFind(payload, "examPageInfoPo");
    qvRequirePayload(stored.isObject(), L"json的obj.examPageInfoPo字段不正确");

    QvPaperInfo model = paper;
    readStoredPaper(stored, model);
    paper = std::move(model);
    return true;
}
