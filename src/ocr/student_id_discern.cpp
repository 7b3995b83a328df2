#include "ocr/student_id_discern.h"

#include <algorithm>
#include <array>

#include "ocr/codes/bar_code.h"
#include "ocr/codes/qr_code_reader.h"
#include "ocr/grids/rects.h"
#include "ocr/identity/handwritten_numeral_box.h"
#include "ocr/identity/student_number.h"
#include "ocr/identity/student_room_seat.h"

namespace {

// Without a model paper to say what is there, a reading must be at least this convincing.
constexpr double kMinScoreUnaided = 0.2;

// In pixels: x, y, width and height.
const cv::Rect kSameBlockTolerance(4, 4, 4, 4);

// The horizontal class/seat block belongs to error-registry forms, and is all that they have.
int kindsToTry(const QvDiscernParams& params, QV_MARKING_MODE mode, const QvPaperInfo* model) {
    if (model)
        return model->studentId.type;
    if (mode == QV_MARKING_MODE_ERROR_REGISTRY_FORM)
        return QV_STUDENT_ID_ROOM_SEAT_H;
    return mode == QV_MARKING_MODE_AUTO ? params.studentIdType : params.studentIdType & ~QV_STUDENT_ID_ROOM_SEAT_H;
}

bool readCode(QvStudentIdInfo& id, const cv::Mat& gray, int kinds, const QvPaperInfo* model) {
    const int qrKinds = kinds & QV_STUDENT_ID_ANY_QR_CODE;
    if (! model)
        return qrKinds != 0 && qvStudentIdQrCodeDiscern(gray, id, qrKinds);
    const cv::Rect area = model->studentId.code.area;
    return (qrKinds != 0 && qvStudentIdQrCodeDiscernInRect(gray, id, area, qrKinds)) ||
           ((kinds & QV_STUDENT_ID_BAR_CODE) != 0 && qvStudentIdBarCodeDiscern(gray, id, area));
}

void readRoomSeatV(QvRoomSeatInfo& block, const cv::Mat& gray, std::vector<cv::Rect> boxes, const QvPaperInfo* model) {
    if (cv::Rect located;
        qvRoomSeatLocateV(located, gray, model) && ! qvFindSimilarRect(boxes, located, kSameBlockTolerance))
        boxes.push_back(located);
    qvRoomSeatDiscernV(block, gray, boxes, model);
}

// That a block is there at all matters more than how well it was filled in.
double scoreOf(double locationQuality, double confidence) {
    constexpr double kLocationWeight = 0.8;
    constexpr double kReadingWeight = 0.2;
    return kLocationWeight * locationQuality + kReadingWeight * confidence;
}

double scoreOf(const QvRoomSeatInfo& block) {
    return scoreOf(block.locationQuality, std::min(block.classConfidence, block.seatConfidence));
}

QV_STUDENT_ID_TYPE mostConvincing(const QvStudentIdInfo& id, double bar) {
    using Kind = std::pair<QV_STUDENT_ID_TYPE, double>;
    const std::array<Kind, 5> kinds{{
        {QV_STUDENT_ID_NONE, bar},
        {QV_STUDENT_ID_NUMBER, scoreOf(id.number.locationQuality, id.number.confidence)},
        {QV_STUDENT_ID_HANDWRITTEN, scoreOf(id.handwritten.locationQuality, id.handwritten.confidence)},
        {QV_STUDENT_ID_ROOM_SEAT_V, scoreOf(id.roomSeatV)},
        {QV_STUDENT_ID_ROOM_SEAT_H, scoreOf(id.roomSeatH)},
    }};
    return std::ranges::max(kinds, {}, &Kind::second).first;
}

// The model's places without anything that was read there.
QvStudentIdInfo unreadLike(const QvStudentIdInfo& model) {
    QvStudentIdInfo id;
    id.type = model.type;
    switch (model.type) {
        case QV_STUDENT_ID_ROOM_SEAT_H: id.roomSeatH.pos = model.roomSeatH.pos; break;
        case QV_STUDENT_ID_ROOM_SEAT_V: id.roomSeatV.pos = model.roomSeatV.pos; break;
        case QV_STUDENT_ID_QR_CODE:
        case QV_STUDENT_ID_REGIONAL_QR_CODE:
        case QV_STUDENT_ID_ANY_QR_CODE:
        case QV_STUDENT_ID_BAR_CODE:
            id.code.area = model.code.area;
            id.code.angle = model.code.angle;
            break;
        case QV_STUDENT_ID_NUMBER:
            id.number.pos = model.number.pos;
            id.number.itemPos = model.number.itemPos;
            id.number.itemText = model.number.itemText;
            id.number.manualPosition = model.number.manualPosition;
            break;
        case QV_STUDENT_ID_HANDWRITTEN:
            id.handwritten.pos = model.handwritten.pos;
            id.handwritten.itemPos = model.handwritten.itemPos;
            break;
        default: break;
    }
    return id;
}

bool isLegible(const std::wstring& text) {
    return text.find(L'?') == std::wstring::npos && text.find_first_of(L"0123456789") != std::wstring::npos;
}

}  // namespace

QV_TASK_STATE qvDiscernStudentId(QvStudentIdInfo& id, const cv::Mat& gray, const QvDiscernParams& params,
                                 const std::vector<cv::Rect>& roomSeatHBoxes,
                                 const std::vector<cv::Rect>& roomSeatVBoxes, QV_MARKING_MODE mode,
                                 const QvPaperInfo* model) {
    const int kinds = kindsToTry(params, mode, model);
    id = {};
    if (readCode(id, gray, kinds, model))
        return QV_TASK_STATE_SUCCESS;
    if (kinds & QV_STUDENT_ID_ROOM_SEAT_H)
        qvRoomSeatDiscernH(id.roomSeatH, gray, roomSeatHBoxes);
    if (kinds & QV_STUDENT_ID_ROOM_SEAT_V)
        readRoomSeatV(id.roomSeatV, gray, roomSeatVBoxes, model);
    if (kinds & QV_STUDENT_ID_NUMBER)
        qvStudentNumberDiscern(id.number, gray, params, model);
    if ((kinds & QV_STUDENT_ID_HANDWRITTEN) && model)
        qvHandwrittenNumeralBoxDiscern(model->studentId.handwritten, id.handwritten, gray);

    id.type = mostConvincing(id, model ? 0 : kMinScoreUnaided);
    const bool found = id.type != QV_STUDENT_ID_NONE;
    if (! found)
        id = model ? unreadLike(model->studentId) : QvStudentIdInfo();
    if (! model || params.checkStudentId == QV_CHECK_NONE)
        return QV_TASK_STATE_SUCCESS;
    const bool passes = found && (params.checkStudentId != QV_CHECK_REQUIRE_TEXT || isLegible(qvStudentIdText(id)));
    return passes ? QV_TASK_STATE_SUCCESS : QV_TASK_STATE_STUDENT_ID_UNREAD;
}
