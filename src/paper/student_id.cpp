#include "paper/student_id.h"

namespace {

// What every kind of identity comes down to.
struct Reading {
    std::wstring text;
    cv::Rect rect;
    bool doubtful = true;
};

Reading readingOf(const QvRoomSeatInfo& block) {
    return {block.classNumber + L" " + block.seatNumber, block.pos,
            block.locationDoubt || block.classUnsure || block.seatUnsure};
}

template <typename Number>
Reading readingOfNumber(const Number& number) {
    return {number.number, number.pos, number.locationDoubt || number.unsure};
}

std::optional<Reading> readingOf(const QvStudentIdInfo& id) {
    switch (id.type) {
        case QV_STUDENT_ID_ROOM_SEAT_H: return readingOf(id.roomSeatH);
        case QV_STUDENT_ID_ROOM_SEAT_V: return readingOf(id.roomSeatV);
        case QV_STUDENT_ID_NUMBER: return readingOfNumber(id.number);
        case QV_STUDENT_ID_HANDWRITTEN: return readingOfNumber(id.handwritten);
        case QV_STUDENT_ID_QR_CODE:
        case QV_STUDENT_ID_REGIONAL_QR_CODE:
        case QV_STUDENT_ID_BAR_CODE: return Reading{id.code.text, id.code.boundingRect, id.code.text.empty()};
        // A code that was read has settled on one of the two forms.
        case QV_STUDENT_ID_ANY_QR_CODE: return Reading{id.code.text, id.code.boundingRect, true};
        default: return std::nullopt;
    }
}

}  // namespace

std::wstring qvStudentIdText(const QvStudentIdInfo& studentId) {
    return readingOf(studentId).value_or(Reading()).text;
}

bool qvStudentIdRect(const QvStudentIdInfo& studentId, cv::Rect& rect) {
    const std::optional<Reading> reading = readingOf(studentId);
    if (reading)
        rect = reading->rect;
    return reading.has_value();
}

std::optional<cv::Rect> qvIdentityArea(const QvStudentIdInfo& studentId) {
    const std::optional<Reading> reading = readingOf(studentId);
    if (! reading)
        return std::nullopt;
    const bool isCode = (studentId.type & (QV_STUDENT_ID_ANY_QR_CODE | QV_STUDENT_ID_BAR_CODE)) != 0;
    return isCode ? studentId.code.area : reading->rect;
}

bool qvStudentIdIsDoubtful(const QvStudentIdInfo& studentId) {
    return readingOf(studentId).value_or(Reading()).doubtful;
}

bool qvStudentIdIsAllNines(const QvStudentIdInfo& studentId) {
    const std::wstring text = qvStudentIdText(studentId);
    return text.find(L'9') != std::wstring::npos && text.find_first_not_of(L"9 ") == std::wstring::npos;
}
