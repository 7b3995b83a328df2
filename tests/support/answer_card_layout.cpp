#include <stdexcept>

#include "foundation/text.h"
#include "service/wire/identity_area.h"
#include "service/wire/rect_text.h"
#include "support/service_records.h"

namespace {

constexpr int kMarkSide = 16;  // pixels

// The service's "studCoordinateType".
int identityKindOf(QV_STUDENT_ID_TYPE type) {
    static const std::map<QV_STUDENT_ID_TYPE, int> kKinds{
        {QV_STUDENT_ID_ROOM_SEAT_V, 1}, {QV_STUDENT_ID_QR_CODE, 2},          {QV_STUDENT_ID_ANY_QR_CODE, 2},
        {QV_STUDENT_ID_NUMBER, 4},      {QV_STUDENT_ID_REGIONAL_QR_CODE, 5}, {QV_STUDENT_ID_BAR_CODE, 6}};
    if (! kKinds.contains(type))
        throw std::invalid_argument("an answer card cannot have this kind of identity");
    return kKinds.at(type);
}

Json::Value pageJson(const cv::Rect& page) {
    Json::Value json;
    json["pageCoordinate"] = qvRectToOssText(page);
    for (const int y : {page.y, page.br().y - kMarkSide}) {
        for (const int x : {page.x, page.br().x - kMarkSide})
            json["anchorCoordinates"].append(qvRectToOssText({x, y, kMarkSide, kMarkSide}));
    }
    return json;
}

Json::Value questionJson(const QvQuestionInfo& question) {
    Json::Value json;
    json["num"] = question.autoNo;
    json["question"] = lwWstringToUtf8(question.questionNo);
    json["point"] = question.fullScore;
    json["halfPoint"] = question.halfPoint;
    if (! qvIsChoice(question.type)) {
        json["choiceType"] = 2;
        json["pointCoordinate"] = json["answerCoordinate"] = qvRectListToOssText(question.pos);
        return json;
    }
    json["choiceType"] = question.type == QV_QUESTION_SINGLE_CHOICE ? 1 : 0;
    for (std::size_t i = 0; i < question.itemPos.size(); ++i) {
        Json::Value& option = json["optionCoordinates"].append(Json::objectValue);
        option["value"] = lwWstringToUtf8(question.itemText.at(i));
        option["coordinate"] = qvRectToOssText(question.itemPos[i]);
    }
    return json;
}

}  // namespace

Json::Value answerCardLayout(const QvPaperInfo& paper) {
    Json::Value json;
    for (const cv::Rect& page : paper.pagePos)
        json["pageCoordinateVos"].append(pageJson(page));
    json["studCoordinate"] = qvRectToOssText(qvIdentityArea(paper.studentId).value_or(cv::Rect()));
    json["studCoordinateType"] = identityKindOf(paper.studentId.type);
    json["examNoNum"] = static_cast<int>(paper.studentId.number.itemPos.size());
    if (paper.absent.kind == QV_FILL_SMEAR_BOX)
        json["missingCoordinate"] = qvRectToOssText(paper.absent.pos);
    for (const QvQuestionInfo& question : paper.questions)
        json["examSheetQuestionVos"].append(questionJson(question));
    return json;
}
