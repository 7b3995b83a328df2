// The service's replies. Every reader gets every reply, and a model paper that one accepts is put to use.
#include <functional>

#include "foundation/check.h"
#include "fuzz/fuzz_target.h"
#include "ocr/identity/handwritten_numeral_box.h"
#include "ocr/identity/paper_number_box.h"
#include "ocr/questions/comment_symbol.h"
#include "ocr/questions/score_box.h"
#include "ocr/test_paper_discern.h"
#include "service/wire/answer_card_format.h"
#include "service/wire/error_registry_format.h"
#include "service/wire/exam_format.h"
#include "service/wire/legacy_model_format.h"
#include "service/wire/page_info_format.h"
#include "service/wire/reply.h"
#include "service/wire/sheet_result_format.h"
#include "service/wire/version_format.h"
#include "sheets/sheets.h"
#include "support/service_records.h"

namespace {

using sheets::Identity;
using sheets::Kind;

// Recognition takes a hundred times as long as reading a reply, so only one reply in so many gets that far.
constexpr size_t kRecogniseEvery = 40;

sheets::Design designWith(Identity identity) {
    return {.identity = identity,
            .identityDigits = 4,
            .sections = {{Kind::ChoiceRows, 2}, {Kind::Scored, 1}, {Kind::Written, 1}, {Kind::RightWrong, 1}}};
}

const sheets::Sheet& scannedSheet() {
    static const sheets::Sheet sheet = [] {
        QV_ASSERT(qvPaperNumberBoxInit() && qvHandwrittenNumeralBoxInit() && qvScoreBoxInit() && qvCommentSymbolInit());
        const sheets::Design design = designWith(Identity::FilledNumber);
        return sheets::make(design, sheets::randomAnswers(design, 1));
    }();
    return sheet;
}

void recognise(QvPaperInfo model, const QvExamInfo& exam) {
    model.locateMethod = QV_LOCATE_BY_MARKS;  // matching needs the model's picture, which is no part of a reply
    QvPaperInfo paper;
    cv::Mat joined;
    if (qvDiscernPaper(scannedSheet().image, joined, paper, {}, exam.markingMode, &model, true) ==
        QV_TASK_STATE_SUCCESS)
        qvSheetResultRequest({}, exam, paper, "url");
}

template <typename Reader>
bool accepts(Reader read) {
    try {
        read();
        return true;
    } catch (const QvBadPayload&) {
        return false;
    }
}

void readLists(const Json::Value& reply) {
    QvExamInfo exam;
    QvPaperInfo form;
    int pageTotal = 0;
    qvReadVersionInfo(reply);
    accepts([&] { qvReadGradeList(reply); });
    accepts([&] { qvReadSubjectList(reply); });
    accepts([&] { qvReadExamList(reply, pageTotal); });
    accepts([&] { qvReadExamInfo(qvCommonPayload(reply), exam); });
    accepts([&] { qvReadExamInfo(qvAnswerCardPayload(reply), exam); });
    for (const QvFormKind kind : {QvFormKind::Chapter, QvFormKind::Outline})
        accepts([&] { qvReadFormInfo(reply, kind, L"A1", exam, form); });
}

void readModelPaper(const Json::Value& reply, QV_MARKING_MODE mode, bool thenRecognise) {
    QvPaperInfo model;
    accepts([&] { qvReadPageInfo(reply, model); });
    accepts([&] { qvReadAnswerCard(reply, mode, model); });
    if (model.pagePos.empty())
        return;
    const QvExamInfo exam{.markingMode = mode};
    qvSetPageInfoRequest({}, exam.examCode, model, "url");
    qvLegacyModelRequest({}, exam, model, "url");
    if (thenRecognise)
        recognise(model, exam);
}

void run(const std::string& input) {
    Json::Value reply;
    int code = 0;
    std::wstring message;
    if (qvReadEnvelope(input, kCommonEnvelope, reply, code, message) == QV_TASK_STATE_BAD_REPLY)
        return;
    readLists(reply);
    const size_t lot = std::hash<std::string>()(input);
    readModelPaper(reply, lot % 2 ? QV_MARKING_MODE_TRACED : QV_MARKING_MODE_TRACELESS, lot / 2 % kRecogniseEvery == 0);
}

std::string replyTo(ServiceRecords& records, Call call, const std::string& path = {}) {
    const std::map<std::string, std::string> fields{{"examHomeworkNo", "1"}, {"examCode", "1"}, {"examId", "1"},
                                                    {"examSheetId", "1"},    {"id", "1"},       {"pageNo", "1"}};
    return answerCall(records, {call, {.path = path}, fields});
}

std::string pageInfoWith(Identity identity) {
    ServiceRecords records;
    const QvPaperInfo paper = sheets::makeJoined(designWith(identity)).truth;
    lwJsonParse(qvSetPageInfoRequest({}, L"1", paper, "url").body, records.modelPapers["1"]);
    return replyTo(records, Call::GetModel);
}

std::string answerCardWith(Identity identity) {
    ServiceRecords records{.cards = {{"1", {"1", answerCardLayout(sheets::makeJoined(designWith(identity)).truth)}}}};
    return replyTo(records, Call::Card);
}

std::vector<std::string> seeds() {
    ServiceRecords records{.exams = {{.examId = L"1", .examCode = L"1", .gradeName = L"七", .subjectName = L"数"}},
                           .forms = {{"1", {"一", 3}}}};
    records.update.version = L"9.0.1";
    records.update.updateMode = QV_UPDATE_MODE_FORCED;
    std::vector<std::string> all{replyTo(records, Call::Form, "/outline/verfiy")};
    for (const Call call : {Call::Version, Call::Grades, Call::ExamList, Call::Exam, Call::CardExam, Call::Form})
        all.push_back(replyTo(records, call));
    all.push_back(answerCall(records, {Call::Subjects, {}, {{"gradeId", "七"}}}));
    for (const Identity identity : {Identity::FilledNumber, Identity::ClassSeatAcross, Identity::Handwritten})
        all.push_back(pageInfoWith(identity));
    for (const Identity identity : {Identity::FilledNumber, Identity::ClassSeatDown, Identity::QrCode})
        all.push_back(answerCardWith(identity));
    return all;
}

}  // namespace

const FuzzTarget kRepliesTarget{"replies", run, seeds};
