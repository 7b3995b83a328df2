#include "ocr/paper_number_discern.h"

#include "ocr/codes/qr_code_reader.h"
#include "ocr/identity/paper_number_box.h"

namespace {

bool isExpected(QV_PAPER_NUMBER_TYPE kind, QV_MARKING_MODE mode, const QvPaperNumberInfo* wanted) {
    if (wanted)
        return kind == wanted->type;
    if (mode == QV_MARKING_MODE_AUTO || mode == QV_MARKING_MODE_UNSET)
        return true;
    return (kind == QV_PAPER_NUMBER_QR_CODE) == (mode == QV_MARKING_MODE_ERROR_REGISTRY_FORM);
}

QV_TASK_STATE check(const std::wstring& text, const QvPaperNumberInfo* wanted, QV_CHECK_MODE strictness) {
    if (strictness == QV_CHECK_NONE)
        return QV_TASK_STATE_SUCCESS;
    if (strictness == QV_CHECK_REQUIRE_TEXT && text.empty())
        return QV_TASK_STATE_PAPER_NUMBER_UNREAD;
    return wanted && qvPaperNumberText(*wanted) != text ? QV_TASK_STATE_PAPER_NUMBER_DIFFERS : QV_TASK_STATE_SUCCESS;
}

}  // namespace

QV_TASK_STATE qvDiscernPaperNumber(QvPaperNumberInfo& number, QvFillResult& absent, const cv::Mat& gray,
                                   const QvDiscernParams& params, const std::vector<cv::Rect>& boxes,
                                   QV_MARKING_MODE mode, const QvPaperInfo* model) {
    const QvPaperNumberInfo* wanted =
        model && model->paperNumber.type != QV_PAPER_NUMBER_NONE ? &model->paperNumber : nullptr;
    absent = {};
    if (isExpected(QV_PAPER_NUMBER_QR_CODE, mode, wanted) && qvPaperNumberQrCodeDiscern(gray, number.code))
        number.type = QV_PAPER_NUMBER_QR_CODE;
    else if (isExpected(QV_PAPER_NUMBER_PRINTED, mode, wanted) &&
             qvPaperNumberBoxDiscern(number.printed, absent, gray, boxes, params.examIdLen))
        number.type = QV_PAPER_NUMBER_PRINTED;
    else
        number.type = QV_PAPER_NUMBER_NONE;
    return check(qvPaperNumberText(number), wanted, params.checkPaperId);
}
