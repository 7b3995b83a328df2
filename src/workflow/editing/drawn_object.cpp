#include "workflow/editing/drawn_object.h"

#include <algorithm>
#include <utility>

#include "imaging/image_helpers.h"
#include "ocr/codes/bar_code.h"
#include "ocr/codes/qr_code_reader.h"
#include "ocr/grids/rects.h"
#include "ocr/identity/absent_smear.h"
#include "ocr/identity/handwritten_numeral_box.h"
#include "ocr/identity/student_number.h"
#include "ocr/identity/student_room_seat.h"
#include "ocr/questions/choice_question.h"
#include "ocr/questions/right_and_wrong_mark.h"
#include "ocr/questions/score_box.h"
#include "paper/question_number.h"
#include "workflow/editing/question_areas.h"

namespace {

constexpr int kSearchReach = 8;      // pixels beyond a drawn rectangle that the readers still look at
constexpr int kMinInkContrast = 24;  // grey levels; the palest printed frame is far above it

struct Drawing {
    cv::Mat color;
    cv::Mat gray;
    cv::Rect rect;
};

// Nothing is left of a rectangle that misses the sheet. The searches weigh the edges of what they find in grey levels
// against how far it lies from where it was drawn, so a form printed in a pale colour is searched deepened.
Drawing makeDrawing(const cv::Mat& image, const cv::Rect& rect) {
    Drawing drawing{image, {}, {}};
    if (! image.empty() && lwcvToGray(image, drawing.gray)) {
        drawing.gray = lwcvDeepenFaintPrint(drawing.gray);
        drawing.rect = qvClipRect(rect, image.size());
    }
    return drawing;
}

// The readers settle for the best place, however poor, and so would find their object on bare paper too.
bool isBarePaper(const Drawing& drawing) {
    double darkest = 0;
    double lightest = 0;
    cv::minMaxLoc(drawing.gray(qvClipRect(qvGrowRect(drawing.rect, kSearchReach), drawing.gray.size())), &darkest,
                  &lightest);
    return lightest - darkest < kMinInkContrast;
}

QV_OBJECT_TYPE guessIdentityType(const Drawing& drawing) {
    std::vector<QvCodeResult> codes;
    if (drawing.rect.empty())
        return QV_OBJECT_FILLED_NUMBER;
    if (qvQrCodeDiscernInRect(codes, drawing.gray, drawing.rect, QV_CODE_EFFORT_NORMAL))
        return QV_OBJECT_QR_NUMBER;
    if (qvBarCodeDiscernInRect(drawing.gray, codes, drawing.rect, QV_CODE_EFFORT_NORMAL))
        return QV_OBJECT_BARCODE_NUMBER;
    return QV_OBJECT_FILLED_NUMBER;
}

QV_BLOCK_ORDER orderOf(const QvObjectInfo& object) {
    return object.horizontal ? QV_BLOCK_ORDER_ROWS : QV_BLOCK_ORDER_COLUMNS;
}

bool hasUsableCount(const QvObjectInfo& object, const cv::Rect& rect) {
    return object.number > 0 && object.number <= std::max(rect.width, rect.height);
}

// An option without a text would make a filled bubble read as no answer.
bool describesGrid(const QvObjectInfo& object, const cv::Rect& rect) {
    return hasUsableCount(object, rect) && ! object.itemTexts.empty() &&
           std::ranges::none_of(object.itemTexts, &std::wstring::empty);
}

bool readIdentity(QvStudentIdInfo& id, const Drawing& drawing, const QvObjectInfo& object) {
    const auto& [color, gray, rect] = drawing;
    switch (object.type) {
        case QV_OBJECT_QR_NUMBER: return qvStudentIdQrCodeDiscernInRect(gray, id, rect, QV_STUDENT_ID_ANY_QR_CODE);
        case QV_OBJECT_BARCODE_NUMBER: return qvStudentIdBarCodeDiscern(gray, id, rect);
        case QV_OBJECT_ROOM_SEAT: return qvRoomSeatDiscernInRect(id, gray, rect);
        case QV_OBJECT_FILLED_NUMBER:
            id.type = QV_STUDENT_ID_NUMBER;
            return describesGrid(object, rect) && qvStudentNumberDiscernInRect(id.number, gray, rect, orderOf(object),
                                                                               object.number, object.itemTexts);
        case QV_OBJECT_HANDWRITTEN_NUMBER:
            id.type = QV_STUDENT_ID_HANDWRITTEN;
            return hasUsableCount(object, rect) &&
                   qvHandwrittenNumeralBoxDiscernInRect(id.handwritten, gray, rect, orderOf(object), object.number);
        default: return false;
    }
}

// The readers write into their record also when they fail.
template <class Record, class Reader>
bool replaceIfFound(Record& record, Reader read) {
    Record found;
    if (! read(found))
        return false;
    record = std::move(found);
    return true;
}

bool addChoices(std::vector<QvQuestionInfo>& questions, const Drawing& drawing, const QvObjectInfo& object) {
    const bool multiple = object.type == QV_OBJECT_MULTIPLE_CHOICE;
    return describesGrid(object, drawing.rect) &&
           qvAddChoiceQuestions(questions, drawing.gray, drawing.rect, orderOf(object), object.number, object.itemTexts,
                                multiple ? QV_QUESTION_MULTIPLE_CHOICE : QV_QUESTION_SINGLE_CHOICE);
}

bool addBox(QvPaperInfo& paper, const Drawing& drawing, QV_OBJECT_TYPE type, const QvDiscernParams& params) {
    const auto& [color, gray, rect] = drawing;
    const bool read = qvStudentIdIsAllNines(paper.studentId);
    const bool found = type == QV_OBJECT_SCORE_BOX
                           ? qvAddScoreBoxQuestion(paper.questions, gray, rect, params, read, color)
                           : qvRightAndWrongMarkDiscernInRect(paper.questions, gray, rect, read, color, params);
    if (found)
        qvSettlePosition(paper, color, {paper.questions.size() - 1, 0});
    return found;
}

void addSubjective(std::vector<QvQuestionInfo>& questions, const cv::Rect& rect) {
    QvQuestionInfo& question = questions.emplace_back();
    question.type = QV_QUESTION_SUBJECTIVE;
    question.pos = {rect};
    question.autoNo = static_cast<int>(questions.size());
    question.locationQuality = question.confidence = 1.0;
    question.locationDoubt = question.unsure = false;
    qvAutoQuestionNumber(questions, questions.size() - 1);
}

}  // namespace

QvObjectInfo qvPresetObject(QvDrawIntent intent, QV_MARKING_MODE mode, const cv::Mat& image, const cv::Rect& rect) {
    QvObjectInfo object;
    if (intent == QvDrawIntent::Student)
        object.type = guessIdentityType(makeDrawing(image, rect));
    else if (intent != QvDrawIntent::Choice)
        object.type = mode == QV_MARKING_MODE_TRACED ? QV_OBJECT_SCORE_BOX : QV_OBJECT_SUBJECTIVE;
    return object;
}

bool qvNeedsConfirmation(QvDrawIntent intent, QV_OBJECT_TYPE preset) {
    return preset != QV_OBJECT_SUBJECTIVE && (preset != QV_OBJECT_SCORE_BOX || intent != QvDrawIntent::Subjective);
}

bool qvAddDrawnObject(QvPaperInfo& paper, const cv::Mat& image, const cv::Rect& rect, const QvObjectInfo& object,
                      const QvDiscernParams& params) {
    const Drawing drawing = makeDrawing(image, rect);
    if (drawing.rect.empty() || (object.type != QV_OBJECT_SUBJECTIVE && isBarePaper(drawing)))
        return false;
    switch (object.type) {
        case QV_OBJECT_SINGLE_CHOICE:
        case QV_OBJECT_MULTIPLE_CHOICE: return addChoices(paper.questions, drawing, object);
        case QV_OBJECT_SUBJECTIVE: addSubjective(paper.questions, drawing.rect); return true;
        case QV_OBJECT_SCORE_BOX:
        case QV_OBJECT_RIGHT_WRONG_BOX: return addBox(paper, drawing, object.type, params);
        case QV_OBJECT_ABSENT_MARK:
            return replaceIfFound(paper.absent, [&](QvFillResult& mark) {
                return qvAbsentSmearDiscernInRect(mark, drawing.gray, drawing.rect);
            });
        default:
            return replaceIfFound(paper.studentId,
                                  [&](QvStudentIdInfo& id) { return readIdentity(id, drawing, object); });
    }
}
