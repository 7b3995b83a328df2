#include "service/wire/answer_card_format.h"

#include <algorithm>

#include "foundation/format.h"
#include "foundation/json.h"
#include "ocr/grids/rects.h"
#include "service/wire/model_paper_rules.h"
#include "service/wire/rect_text.h"
#include "service/wire/reply.h"

namespace {

// Sizes are pixels of the card image.
constexpr int kCardDpi = 100;
constexpr int kMinPageWidth = 100;
constexpr int kMinPageHeight = 600;
constexpr int kMaxPageHeight = 1500;

constexpr size_t kMaxPages = 6;
constexpr size_t kMinMarks = 2;
constexpr size_t kMaxMarks = 4;
constexpr size_t kMinOptions = 2;
constexpr size_t kMaxOptions = 10;

// Two marks fix a page's width but not its aspect ratio.
constexpr int kPageKindWidthOnly = 1;

enum ChoiceType : int { kMultipleChoice = 0, kSingleChoice = 1, kWritten = 2 };

QvForm cardKey(const std::wstring& examId, const std::wstring& examSheetId) {
    return QvForm().add("examId", examId).add("examSheetId", examSheetId);
}

cv::Rect rectAt(const Json::Value& json, const std::string& path) {
    return qvParseRectText(lwJsonGetString(json, path));
}

QvPageMark markAt(const cv::Rect& rect) {
    const cv::RotatedRect box = qvRotatedRectFromRect(rect);
    QvPageMark mark;
    mark.contour = {{rect.x, rect.br().y}, rect.tl(), {rect.br().x, rect.y}, rect.br()};
    mark.center = box.center;
    mark.size = box.size;
    mark.score = 1.0;
    return mark;
}

void appendPage(const Json::Value& json, QvPaperInfo& paper) {
    const size_t index = paper.pages.size();
    const Json::Value& marks = qvJsonArrayAt(json, "anchorCoordinates");
    qvRequirePayload(marks.size() >= kMinMarks && marks.size() <= kMaxMarks,
                     qvFormatWstring(L"第%d页的定位符数量%d，太多或太少", index, marks.size()));
    const cv::Rect rect = paper.pagePos.emplace_back(rectAt(json, "pageCoordinate"));
    qvRequirePayload(rect.width >= kMinPageWidth && rect.height >= kMinPageHeight && rect.height <= kMaxPageHeight,
                     qvFormatWstring(L"第%d页的页面大小不正确", index));
    qvRequireUsablePages(paper);

    QvPageLocation& page = paper.pages.emplace_back();
    page.score = 1.0;
    page.kind = marks.size() > kMinMarks ? kQvLocatedPageKind : kPageKindWidthOnly;
    page.position = qvRotatedRectFromRect(rect);
    for (const Json::Value& text : marks) {
        const cv::Rect mark = rectAt(text, "");
        qvRequirePayload(qvRectInside(mark, rect),
                         qvFormatWstring(L"第%d页的第%d个定位符坐标不正确", index, page.marks.size()));
        page.marks.push_back(markAt(mark));
    }
}

// Returns the rectangle that everything on the card must lie in.
cv::Rect readPages(const Json::Value& pages, QvPaperInfo& paper) {
    qvRequirePayload(! pages.empty() && pages.size() <= kMaxPages,
                     qvFormatWstring(L"页面数量%d，太多或太少", pages.size()));
    paper.dpi = kCardDpi;
    paper.unlocated = false;
    paper.locateMethod = QV_LOCATE_BY_MARKS;
    paper.layout = QV_PAGE_LAYOUT_SINGLE;
    paper.pages.clear();
    paper.pagePos.clear();
    paper.pageUrls.clear();

    cv::Rect bound(0, 0, 1, 1);
    for (const Json::Value& page : pages) {
        appendPage(page, paper);
        bound |= paper.pagePos.back();
    }
    return bound;
}

QvFillResult readAbsentBox(const Json::Value& card, const cv::Rect& bound) {
    QvFillResult absent;
    absent.pos = rectAt(card, "missingCoordinate");
    absent.unsure = false;
    absent.probability = 1.0;
    if (absent.pos.width > 0) {
        absent.kind = QV_FILL_SMEAR_BOX;
        qvRequirePayload(qvRectInside(absent.pos, bound), L"缺考信息的位置超出范围");
    }
    return absent;
}

void requireOf(const QvQuestionInfo& question, bool condition, const wchar_t* fault) {
    qvRequirePayload(condition, qvFormatWstring(L"第%d题 ", question.autoNo) + fault);
}

bool allInside(const std::vector<cv::Rect>& rects, const cv::Rect& bound) {
    return std::ranges::all_of(rects, [&](const cv::Rect& rect) { return qvRectInside(rect, bound); });
}

void readOptions(const Json::Value& json, const cv::Rect& bound, QvQuestionInfo& question) {
    const Json::Value& options = qvJsonArrayAt(json, "optionCoordinates");
    requireOf(question, options.size() >= kMinOptions && options.size() <= kMaxOptions, L"选择题选项数量错误");
    for (const Json::Value& option : options) {
        question.itemText.push_back(qvJsonWstring(option, "value"));
        question.itemPos.push_back(rectAt(option, "coordinate"));
        question.itemProb.push_back(0);
    }
    requireOf(question, allInside(question.itemPos, bound), L"选择题选项位置错误");
    qvBlocksBoundingRect(question.pos.emplace_back(), question.itemPos, true);
}

void readScoreBox(const Json::Value& json, const cv::Rect& bound, QvQuestionInfo& question) {
    question.type = QV_QUESTION_SCORE_BOX;
    question.pos = qvParseRectListText(lwJsonGetString(json, "pointCoordinate"));
    requireOf(question, question.pos.size() == 1 && allInside(question.pos, bound), L"评分框位置错误");
}

void readAnswerAreas(const Json::Value& json, const cv::Rect& bound, QvQuestionInfo& question) {
    question.type = QV_QUESTION_SUBJECTIVE;
    question.pos = qvParseRectListText(lwJsonGetString(json, "answerCoordinate"));
    requireOf(question, ! question.pos.empty(), L"主观题位置为空");
    requireOf(question, allInside(question.pos, bound), L"主观题位置错误");
}

QvQuestionInfo readQuestion(const Json::Value& json, QV_MARKING_MODE markingMode, const cv::Rect& bound) {
    QvQuestionInfo question;
    question.autoNo = lwJsonGetInt(json, "num");
    question.questionNo = qvJsonWstring(json, "question");
    question.fullScore = lwJsonGetDouble(json, "point");
    question.halfPoint = lwJsonGetDouble(json, "halfPoint");

    const int choiceType = lwJsonGetInt(json, "choiceType");
    requireOf(question, choiceType >= kMultipleChoice && choiceType <= kWritten, L"未知题目类型");
    if (choiceType != kWritten) {
        question.type = choiceType == kSingleChoice ? QV_QUESTION_SINGLE_CHOICE : QV_QUESTION_MULTIPLE_CHOICE;
        readOptions(json, bound, question);
    } else if (markingMode == QV_MARKING_MODE_TRACED) {
        readScoreBox(json, bound, question);
    } else {
        readAnswerAreas(json, bound, question);
    }
    return question;
}

}  // namespace

QvRequest qvCardQrCodeRequest(const std::wstring& qrId) {
    return qvGetRequest("/exam/sheet/get/qrcode", QvForm().add("qrCodeMsgId", qrId), kAnswerCardEnvelope);
}

QvRequest qvCardExamRequest(const QvStation& station, const std::wstring& examId) {
    return qvGetRequest("/exam/sheet/get/exam", QvForm().add("examId", examId).add("mac", station.mac),
                        kAnswerCardEnvelope);
}

QvRequest qvReplaceCardRequest(const std::wstring& examId, const std::wstring& examSheetId) {
    return {QvRequest::Kind::PostJson, "/exam/sheet/replace/sheet?" + cardKey(examId, examSheetId).text(), "",
            kAnswerCardEnvelope};
}

QvRequest qvCardRequest(const std::wstring& examId, const std::wstring& examSheetId) {
    return qvGetRequest("/exam/sheet/get/sheet", cardKey(examId, examSheetId), kAnswerCardEnvelope);
}

void qvReadAnswerCard(const Json::Value& document, QV_MARKING_MODE markingMode, QvPaperInfo& paper) {
    const Json::Value& card = qvAnswerCardPayload(document);
    QvPaperInfo model = paper;
    const cv::Rect bound = readPages(qvJsonArrayAt(card, "pageCoordinateVos"), model);
    model.studentId = qvReadAnswerCardIdentity(card, bound);
    model.absent = readAbsentBox(card, bound);

    const Json::Value& questions = qvJsonArrayAt(card, "examSheetQuestionVos");
    qvRequirePayload(! questions.empty(), L"题目为空或json数据错误");
    model.questions.clear();
    model.questionsDiffer = false;
    for (const Json::Value& question : questions)
        model.questions.push_back(readQuestion(question, markingMode, bound));
    paper = std::move(model);
}
