#include <gtest/gtest.h>

#include "ocr/grids/rects.h"
#include "ocr/identity/student_room_seat.h"
#include "support/drawn_page.h"

namespace {

const cv::Rect kAcross(200, 150, 290, 72);
const cv::Rect kDown(30, 70, 36, 550);

// `digits` holds the two of the class, then the two of the seat; a space leaves one blank.
DrawnPage blocks(const std::string& digits) {
    DrawnPage page;
    page.frame(kAcross, 3);
    page.fill({kAcross.x, kAcross.y + 34, kAcross.width, 4}, 0);
    page.frame(kDown, 3);
    constexpr int kRowTops[] = {4, 19, 39, 54};
    for (int i = 0; i < 4; ++i) {
        page.boxes({kAcross.x + 50, kAcross.y + kRowTops[i], 19, 13}, {24, 0}, "0123456789", {digits[i]});
        page.boxes({kDown.x + 4 + i % 2 * 16, kDown.y + (i < 2 ? 283 : 8), 12, 17}, {0, 22}, "9876543210", {digits[i]});
    }
    return page;
}

std::wstring textOf(const QvRoomSeatInfo& info) {
    return info.classNumber + (info.classUnsure ? L"~" : L"") + L" " + info.seatNumber + (info.seatUnsure ? L"~" : L"");
}

TEST(RoomSeat, BothFormsReadClassAndSeat) {
    const std::pair<std::string, std::wstring> cases[] = {{"3709", L"37 09"}, {"9055", L"90 55"}, {"12 4", L"12 ?4~"}};
    for (const auto& [digits, expected] : cases) {
        const cv::Mat gray = blocks(digits).gray;
        QvRoomSeatInfo across;
        ASSERT_TRUE(qvRoomSeatDiscernH(across, gray, {{200, 700, 290, 72}, kAcross, {700, 150, 290, 72}}));
        EXPECT_EQ(across.pos, kAcross);
        cv::Rect located;
        ASSERT_TRUE(qvRoomSeatLocateV(located, gray, nullptr));
        QvRoomSeatInfo down;
        ASSERT_TRUE(qvRoomSeatDiscernV(down, gray, {{30, 70, 16, 550}, located}, nullptr));
        for (const QvRoomSeatInfo& info : {across, down}) {
            EXPECT_EQ(textOf(info), expected);
            EXPECT_FALSE(info.locationDoubt);
        }
    }
}

TEST(RoomSeat, ABlankPageLeavesANewRecord) {
    const DrawnPage page;
    QvRoomSeatInfo info;
    info.classNumber = L"12";
    EXPECT_FALSE(qvRoomSeatDiscernH(info, page.gray, {kAcross}));
    EXPECT_EQ(info.classNumber, L"");
    EXPECT_FALSE(qvRoomSeatDiscernV(info, page.gray, {kDown}, nullptr));
    EXPECT_FALSE(qvRoomSeatLocateV(info.pos, page.gray, nullptr));
}

TEST(RoomSeat, TheVerticalBlockMustBeNearTheModels) {
    const cv::Mat gray = blocks("3709").gray;
    QvPaperInfo model;
    model.studentId.type = QV_STUDENT_ID_ROOM_SEAT_V;
    for (const int shift : {15, 16}) {
        model.studentId.roomSeatV.pos = kDown + cv::Point(0, shift);
        QvRoomSeatInfo info;
        EXPECT_EQ(qvRoomSeatDiscernV(info, gray, {kDown}, &model), shift == 15);
    }
    model.studentId.roomSeatV.pos = kDown + cv::Point(5, -6);
    cv::Rect located;
    ASSERT_TRUE(qvRoomSeatLocateV(located, gray, &model));
    EXPECT_TRUE(qvIsSimilarRect(located, kDown, {1, 1, 2, 2})) << located;
}

TEST(RoomSeat, ADrawnBlockIsReadByItsShape) {
    const cv::Mat gray = blocks("3709").gray;
    for (const auto& [block, type] :
         {std::pair(kAcross, QV_STUDENT_ID_ROOM_SEAT_H), {kDown, QV_STUDENT_ID_ROOM_SEAT_V}}) {
        QvStudentIdInfo id;
        ASSERT_TRUE(qvRoomSeatDiscernInRect(id, gray, qvGrowRect(block, 4)));
        EXPECT_EQ(id.type, type);
        EXPECT_EQ(textOf(block == kDown ? id.roomSeatV : id.roomSeatH), L"37 09");
    }
}

}  // namespace
