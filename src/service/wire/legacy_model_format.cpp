#include "service/wire/legacy_model_format.h"

#include <json/value.h>

#include "foundation/format.h"
#include "foundation/json.h"
#include "foundation/text.h"
#include "service/wire/identity_area.h"
#include "service/wire/rect_text.h"

namespace {

enum UploadType : int { kTracelessModel = 5, kTracedModel = 8 };

void addIdentity(QvForm& form, const QvExamInfo& exam, const QvStudentIdInfo& id) {
    if (qvIsSentAsCode(id, exam)) {
        form.add("codeType", QV_IDENTITY_FORM_CODE);
        form.add("qrPosition", qvRectToOssText(id.code.area)).add("qrRotate", qvCodeRotation(id));
        return;
    }
    const std::string area = qvRectToOssText(qvIdentityArea(id).value_or(cv::Rect()));
    const int rotation = id.type == QV_STUDENT_ID_ROOM_SEAT_V ? kQuarterTurn : 0;
    form.add("codeType", QV_IDENTITY_FORM_GRID);
    form.add("bigPosition", area).add("bigRotate", rotation).add("smallPosition", area).add("smallRotate", rotation);
}

Json::Value tracedJson(const QvQuestionInfo& question) {
    Json::Value json;
    json["rotateDegree"] = "0";
    json["ossPosition"] = qvRectListToOssText(question.pos);
    json["question"] = std::to_string(question.autoNo);
    return json;
}

Json::Value tracelessJson(const QvQuestionInfo& question) {
    Json::Value json;
    json["position"] = qvRectListToOssText(question.pos);
    json["autoNo"] = std::to_string(question.autoNo);
    json["no"] = lwWstringToUtf8(question.questionNo);
    json["answer"] = lwWstringToUtf8(question.answer);
    json["score"] = qvFormatString("%g", question.fullScore);
    json["halfPoint"] = qvFormatString("%g", question.halfPoint);
    json["choiceType"] = question.type == QV_QUESTION_MULTIPLE_CHOICE ? "2" : "1";
    return json;
}

Json::Value questionsJson(const std::vector<QvQuestionInfo>& questions, bool traced) {
    Json::Value list;
    for (const QvQuestionInfo& question : questions) {
        const bool written = question.type == QV_QUESTION_SUBJECTIVE || question.type == QV_QUESTION_SCORE_BOX;
        list.append(traced ? tracedJson(question) : tracelessJson(question))["type"] = written ? "2" : "1";
    }
    return list;
}

}  // namespace

QvRequest qvLegacyModelRequest(const QvStation& station, const QvExamInfo& exam, const QvPaperInfo& paper,
                               const std::string& imageUrl) {
    const bool traced = exam.markingMode == QV_MARKING_MODE_TRACED;
    QvForm form;
    form.add("dispatcher", QV_DISPATCHER_UPLOAD).add("type", traced ? kTracedModel : kTracelessModel);
    form.add("_platform", station.platform).add("mac", station.mac).add("examineNo", exam.examCode);
    addIdentity(form, exam, paper.studentId);
    form.add("iconPath", imageUrl).add("data", lwJsonWrite(questionsJson(paper.questions, traced)));
    return qvDispatcherRequest(form);
}
