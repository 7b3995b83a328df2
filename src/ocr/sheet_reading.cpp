#include "ocr/sheet_reading.h"

#include "imaging/image_helpers.h"
#include "ocr/gray_image.h"
#include "ocr/grids/find_rect_box.h"
#include "ocr/identity/absent_smear.h"
#include "ocr/paper_number_discern.h"
#include "ocr/question_location.h"
#include "ocr/questions/comment_symbol.h"
#include "ocr/student_id_discern.h"

namespace {

// Stretching helps every reader but those of codes, which it can rob of their fine modules:
// they get a second try on the plain image.
struct Page {
    explicit Page(const cv::Mat& gray) : plain(gray) {
        lwcvStretchContrast(plain, stretched, kDarkPixelRatio);
        std::vector<cv::Rect> qrCodes;  // asked for only to keep them out of the other lists
        qvFindPageRectBoxes(stretched, &boxes.paperNumber, &boxes.roomSeatV, &boxes.roomSeatH, &boxes.general,
                            &boxes.doubleScore, &boxes.singleScore, &qrCodes);
    }

    cv::Mat plain;
    cv::Mat stretched;
    QvPageBoxes boxes;
};

QV_TASK_STATE readPaperNumber(QvPaperInfo& paper, const Page& page, const QvDiscernParams& params, QV_MARKING_MODE mode,
                              const QvPaperInfo* model) {
    const auto readFrom = [&](const cv::Mat& gray) {
        return qvDiscernPaperNumber(paper.paperNumber, paper.absent, gray, params, page.boxes.paperNumber, mode, model);
    };
    const QV_TASK_STATE state = readFrom(page.stretched);
    const bool missed = state != QV_TASK_STATE_SUCCESS || qvPaperNumberText(paper.paperNumber).empty();
    return missed && mode == QV_MARKING_MODE_ERROR_REGISTRY_FORM ? readFrom(page.plain) : state;
}

QV_TASK_STATE readStudentId(QvPaperInfo& paper, const Page& page, const QvDiscernParams& params, QV_MARKING_MODE mode,
                            const QvPaperInfo* model) {
    constexpr int kCodeKinds = QV_STUDENT_ID_ANY_QR_CODE | QV_STUDENT_ID_BAR_CODE;
    const auto readFrom = [&](const cv::Mat& gray) {
        return qvDiscernStudentId(paper.studentId, gray, params, page.boxes.roomSeatH, page.boxes.roomSeatV, mode,
                                  model);
    };
    const QV_TASK_STATE state = readFrom(page.stretched);
    const bool missed = state != QV_TASK_STATE_SUCCESS || qvStudentIdText(paper.studentId).empty();
    const int kinds = model ? model->studentId.type : params.studentIdType;
    return missed && (kinds & kCodeKinds) != 0 ? readFrom(page.plain) : state;
}

// Only error-registry forms carry their paper number as a QR code.
QV_MARKING_MODE settled(QV_MARKING_MODE mode, const QvPaperNumberInfo& number) {
    if (mode != QV_MARKING_MODE_AUTO)
        return mode;
    return number.type == QV_PAPER_NUMBER_QR_CODE ? QV_MARKING_MODE_ERROR_REGISTRY_FORM : QV_MARKING_MODE_TRACED;
}

}  // namespace

QV_TASK_STATE qvReadJoinedPages(QvPaperInfo& paper, const cv::Mat& joined, const QvDiscernParams& params,
                                QV_MARKING_MODE mode, const QvPaperInfo* model) {
    return qvReadJoinedPages(paper, joined, qvRequireGray(joined, "qvDiscernPaperInfo"), params, mode, model);
}

QV_TASK_STATE qvReadJoinedPages(QvPaperInfo& paper, const cv::Mat& joined, const cv::Mat& gray,
                                const QvDiscernParams& params, QV_MARKING_MODE mode, const QvPaperInfo* model) {
    QV_ASSERT(gray.type() == CV_8UC1 && gray.size() == joined.size());
    const Page page(gray);
    if (const auto state = readPaperNumber(paper, page, params, mode, model); state != QV_TASK_STATE_SUCCESS)
        return state;
    mode = settled(mode, paper.paperNumber);
    if (const auto state = readStudentId(paper, page, params, mode, model); state != QV_TASK_STATE_SUCCESS)
        return state;
    if (model && model->absent.kind == QV_FILL_SMEAR_BOX)
        qvAbsentSmearDiscern(paper.absent, page.stretched, model->absent);
    if (mode == QV_MARKING_MODE_UNSET)
        return QV_TASK_STATE_SUCCESS;

    if (const auto state = qvLocateQuestions(paper, page.stretched, params, page.boxes, mode, model);
        state != QV_TASK_STATE_SUCCESS)
        return state;
    qvDiscernQuestions(paper, page.stretched, joined, params, model);
    if (mode == QV_MARKING_MODE_TRACED)
        qvCommentSymbolDiscern(paper.commentSymbols, joined, paper);
    return QV_TASK_STATE_SUCCESS;
}
