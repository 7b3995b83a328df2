#include "foundation/format.h"
#include "foundation/json.h"
#include "foundation/log.h"
#include "service/wire/answer_card_format.h"
#include "service/wire/model_paper_rules.h"
#include "service/wire/rect_text.h"
#include "service/wire/reply.h"

namespace {

// The service's "studCoordinateType".
enum IdentityKind : int {
    kClassSeat = 1,
    kQrCode = 2,
    kClassSeatVariant = 3,
    kFilledNumber = 4,
    kQrCodeVariant = 5,
    kBarcode = 6,
};

struct Limits {
    int min;
    int max;

    bool admit(int value) const { return value >= min && value <= max; }
};

// Sizes are pixels of the card image.
constexpr Limits kClassSeatWidth{20, 80};
constexpr Limits kClassSeatHeight{400, 900};
constexpr Limits kNumberHeight{130, 320};
constexpr Limits kNumberColumnWidth{18, 42};
constexpr int kNumberWidthSlack = 20;
constexpr Limits kNumberLength{2, 20};

// The card gives only the outline of the number grid. The first two are fractions of its height; the others place
// a digit's box within its column and its row.
constexpr double kHeaderHeight = 0.229;
constexpr double kDigitsHeight = 0.77;
constexpr double kBoxLeft = 0.143;
constexpr double kBoxWidth = 0.714;
constexpr double kBoxTop = 0.207;
constexpr double kBoxHeight = 0.593;
constexpr int kDigits = 10;

void requireSize(const cv::Rect& area, Limits width, Limits height) {
    qvRequirePayload(width.admit(area.width) && height.admit(area.height), L"学生信息的位置不正确");
}

cv::Rect digitBox(const cv::Rect& area, int length, int column, int digit) {
    const double columnPitch = static_cast<double>(area.width) / length;
    const double rowPitch = area.height * kDigitsHeight / kDigits;
    const double top = area.height * kHeaderHeight + area.y;
    return {cvRound((column + kBoxLeft) * columnPitch) + area.x, cvRound((digit + kBoxTop) * rowPitch + top),
            cvRound(columnPitch * kBoxWidth), cvRound(rowPitch * kBoxHeight)};
}

QvStudentNumberInfo filledNumber(const cv::Rect& area, int length) {
    qvRequirePayload(kNumberLength.admit(length), qvFormatWstring(L"填涂学生考号的长度%d不正确", length));
    requireSize(area, {kNumberColumnWidth.min * length, kNumberColumnWidth.max * length + kNumberWidthSlack},
                kNumberHeight);

    QvStudentNumberInfo number;
    number.pos = area;
    number.number.assign(static_cast<size_t>(length), L'9');
    qvMarkCertain(number);
    for (int column = 0; column < length; ++column) {
        auto& boxes = number.itemPos.emplace_back();
        auto& texts = number.itemText.emplace_back();
        for (int digit = 0; digit < kDigits; ++digit) {
            boxes.push_back(digitBox(area, length, column, digit));
            texts.push_back(std::to_wstring(digit));
        }
        number.itemProb.emplace_back(kDigits, 0.0).back() = 1.0;
    }
    return number;
}

}  // namespace

QvStudentIdInfo qvReadAnswerCardIdentity(const Json::Value& card, const cv::Rect& bound) {
    const cv::Rect area = qvParseRectText(lwJsonGetString(card, "studCoordinate"));
    qvRequirePayload(qvRectInside(area, bound), L"学生信息的位置超出范围");

    QvStudentIdInfo id;
    switch (lwJsonGetInt(card, "studCoordinateType")) {
        case kClassSeat:
        case kClassSeatVariant:
            requireSize(area, kClassSeatWidth, kClassSeatHeight);
            id.type = QV_STUDENT_ID_ROOM_SEAT_V;
            id.roomSeatV = qvModelRoomSeat(area);
            break;
        case kQrCode:
        case kQrCodeVariant:
            id.type = QV_STUDENT_ID_ANY_QR_CODE;
            id.code = qvModelStudentCode(area);
            id.code.format = L"QRCode";
            break;
        case kBarcode:
            id.type = QV_STUDENT_ID_BAR_CODE;
            id.code = qvModelStudentCode(area);
            id.code.format = L"CODE-128";
            break;
        case kFilledNumber:
            id.type = QV_STUDENT_ID_NUMBER;
            id.number = filledNumber(area, lwJsonGetInt(card, "examNoNum"));
            break;
        default: qvLog(L"错误：未定义的学生身份信息方式");
    }
    return id;
}
