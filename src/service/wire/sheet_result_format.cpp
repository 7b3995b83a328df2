#include "service/wire/sheet_result_format.h"

#include <json/value.h>

#include <cmath>

#include "foundation/check.h"
#include "foundation/format.h"
#include "foundation/json.h"
#include "foundation/text.h"
#include "service/wire/rect_text.h"

namespace {

// A score read with more confidence than this is sent as certain.
constexpr double kCertainScoreConfidence = 0.996;

enum UploadType : int { kTraced = 1, kTraceless = 4, kTracedRegional = 12, kTracelessRegional = 13 };

UploadType uploadTypeOf(const QvExamInfo& exam) {
    const bool regional = exam.regionMode == QV_REGION_MODE_UNIFIED;
    if (exam.markingMode == QV_MARKING_MODE_TRACED)
        return regional ? kTracedRegional : kTraced;
    return regional ? kTracelessRegional : kTraceless;
}

// What every kind of question sends, under the names that its list uses.
Json::Value questionJson(const QvQuestionInfo& question, const QvSheetImage& image, const char* numberKey,
                         const char* pictureKey) {
    Json::Value json;
    json[numberKey] = std::to_string(question.autoNo);
    json[pictureKey] = qvOssCropUrlList(image.url, question.pos, image.bound);
    json["isDoubt"] = qvDoubtText(question.locationDoubt || question.unsure);
    json["determinacy"] = question.confidence;
    return json;
}

Json::Value objectiveJson(const QvQuestionInfo& question, const QvSheetImage& image) {
    Json::Value json = questionJson(question, image, "questionNumber", "picDetailBase64Str");
    json["answer"] = lwWstringToUtf8(question.answer);
    return json;
}

Json::Value scoredJson(const QvQuestionInfo& question, const QvSheetImage& image) {
    Json::Value json = questionJson(question, image, "questionNumber", "picDetailBase64Str");
    json["boxType"] = "1";
    json["score"] = qvFormatString("%.02f", std::abs(question.score));
    if (question.confidence > kCertainScoreConfidence)
        json["determinacy"] = 1.0;
    return json;
}

Json::Value tracelessJson(const QvQuestionInfo& question, const QvSheetImage& image) {
    Json::Value json = questionJson(question, image, "autoNo", "pic");
    json["no"] = lwWstringToUtf8(question.questionNo);
    json["answer"] = lwWstringToUtf8(question.answer);
    json["type"] = question.type == QV_QUESTION_SUBJECTIVE ? "2" : "1";
    return json;
}

// Null when there is no question.
template <typename ToJson>
Json::Value listJson(const std::vector<QvQuestionInfo>& questions, const QvSheetImage& image, ToJson toJson) {
    Json::Value list;
    for (const QvQuestionInfo& question : questions)
        list.append(toJson(question, image));
    return list;
}

bool marksAnError(const QvCommentSymbol& symbol) {
    return symbol.type == QV_COMMENT_SYMBOL_CROSS || symbol.type == QV_COMMENT_SYMBOL_BACKSLASH ||
           symbol.type == QV_COMMENT_SYMBOL_HALF_TICK;
}

Json::Value errorPositionsJson(const std::vector<QvCommentSymbol>& symbols, const QvSheetImage& image) {
    Json::Value list;
    for (const QvCommentSymbol& symbol : symbols) {
        if (! marksAnError(symbol))
            continue;
        Json::Value& json = list.append(Json::objectValue);
        json["positionX"] = std::to_string(symbol.pos.x + symbol.pos.width / 2);
        json["positionY"] = std::to_string(symbol.pos.y + symbol.pos.height / 2);
        json["w"] = std::to_string(symbol.pos.width);
        json["h"] = std::to_string(symbol.pos.height);
        json["picUrl"] = qvOssCropUrl(image.url, symbol.pos, image.bound, 0);
    }
    return list;
}

void addTracedQuestions(QvForm& form, const QvPaperInfo& paper, const QvSheetImage& image) {
    const auto addList = [&](const char* name, const Json::Value& list) {
        if (list.empty())
            form.addVerbatim(name, "[{}]");
        else
            form.add(name, lwJsonWrite(list));
    };
    std::vector<QvQuestionInfo> objective;
    std::vector<QvQuestionInfo> subjective;
    qvSplitQuestions(paper.questions, objective, subjective);
    addList("objectiveQuestions", listJson(objective, image, objectiveJson));
    addList("subjectiveQuestions", listJson(subjective, image, scoredJson));
    if (const Json::Value errors = errorPositionsJson(paper.commentSymbols, image); ! errors.empty())
        form.add("errorPositions", lwJsonWrite(errors));
}

}  // namespace

QvRequest qvSheetResultRequest(const QvStation& station, const QvExamInfo& exam, const QvPaperInfo& paperInfo,
                               const std::string& imageUrl) {
    QV_ASSERT(paperInfo.pagePos.size());  // NOLINT(readability-container-size-empty)
    QvSheetImage image{imageUrl, {}};
    for (const cv::Rect& page : paperInfo.pagePos)
        image.bound |= page;

    QvForm form;
    form.add("_platform", station.platform).add("mac", station.mac);
    form.add("dispatcher", QV_DISPATCHER_UPLOAD).add("type", uploadTypeOf(exam)).add("examineNo", exam.examCode);
    form.add("picBase64", imageUrl).add("missFlag", paperInfo.absent.filled ? 1 : 0);
    qvAddSheetIdentity(form, exam, paperInfo, image);
    if (exam.markingMode == QV_MARKING_MODE_TRACED)
        addTracedQuestions(form, paperInfo, image);
    else
        form.add("data", lwJsonWrite(listJson(paperInfo.questions, image, tracelessJson)));
    return qvDispatcherRequest(form);
}
