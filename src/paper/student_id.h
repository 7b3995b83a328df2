// Whose sheet it is, in each of the ways that a sheet can say so.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "paper/code_result.h"

// Bits: a set of them, held in an int, names the kinds to try.
enum QV_STUDENT_ID_TYPE : int {
    QV_STUDENT_ID_AUTO = -1,
    QV_STUDENT_ID_NONE = 0,
    QV_STUDENT_ID_ROOM_SEAT_H = 0x01,
    QV_STUDENT_ID_ROOM_SEAT_V = 0x02,
    QV_STUDENT_ID_QR_CODE = 0x04,
    QV_STUDENT_ID_NUMBER = 0x08,
    QV_STUDENT_ID_REGIONAL_QR_CODE = 0x10,
    QV_STUDENT_ID_HANDWRITTEN = 0x20,
    QV_STUDENT_ID_BAR_CODE = 0x40,
    QV_STUDENT_ID_ANY_ROOM_SEAT = QV_STUDENT_ID_ROOM_SEAT_H | QV_STUDENT_ID_ROOM_SEAT_V,
    QV_STUDENT_ID_ANY_QR_CODE = QV_STUDENT_ID_QR_CODE | QV_STUDENT_ID_REGIONAL_QR_CODE,  // also a model's type
};

// A filled class and seat block.
struct QvRoomSeatInfo {
    cv::Rect pos;
    std::wstring classNumber;
    std::wstring seatNumber;
    bool locationDoubt = true;
    bool classUnsure = true;
    bool seatUnsure = true;
    double locationQuality = 0;
    double classConfidence = 0;
    double seatConfidence = 0;
};

// A filled number grid. The items are held by column, then by digit.
struct QvStudentNumberInfo {
    cv::Rect pos;
    std::vector<std::vector<cv::Rect>> itemPos;
    std::vector<std::vector<double>> itemProb;
    std::vector<std::vector<std::wstring>> itemText;
    std::wstring number;
    bool manualPosition = false;  // on a model: the grid was placed by hand
    bool locationDoubt = true;
    bool unsure = true;
    double locationQuality = 0;
    double confidence = 0;
};

struct QvHandwrittenNumberInfo {
    cv::Rect pos;
    std::vector<cv::Rect> itemPos;  // a cell for each digit
    std::wstring number;
    bool locationDoubt = true;
    bool unsure = true;
    double locationQuality = 0;
    double confidence = 0;
};

// Only the block that the type names is meaningful; the others keep what their readers left.
struct QvStudentIdInfo {
    QV_STUDENT_ID_TYPE type = QV_STUDENT_ID_NONE;
    QvRoomSeatInfo roomSeatH;
    QvRoomSeatInfo roomSeatV;
    QvCodeResult code;
    QvStudentNumberInfo number;
    QvHandwrittenNumberInfo handwritten;
};

std::wstring qvStudentIdText(const QvStudentIdInfo& studentId);
bool qvStudentIdRect(const QvStudentIdInfo& studentId, cv::Rect& rect);
bool qvStudentIdIsDoubtful(const QvStudentIdInfo& studentId);

// Of a code, the area that it is searched in rather than its own outline, which a model does not have.
// Nothing when no identity was located.
std::optional<cv::Rect> qvIdentityArea(const QvStudentIdInfo& studentId);

// All nines is how a teacher marks the sheet with the right answers.
bool qvStudentIdIsAllNines(const QvStudentIdInfo& studentId);
