// Rectangles come from images, the marking service and the operator. None may stop the program or lead off the page.
#include <gtest/gtest.h>

#include <climits>

#include "ocr/grids/find_rect_box.h"
#include "ocr/grids/rects.h"
#include "ocr/identity/absent_smear.h"
#include "ocr/identity/student_number.h"
#include "ocr/identity/student_number_frame.h"
#include "ocr/identity/student_room_seat.h"
#include "ocr/questions/choice_question.h"
#include "ocr/questions/error_grid.h"
#include "support/drawn_page.h"

namespace {

void expectOnPage(const std::vector<cv::Rect>& rects, const cv::Mat& gray) {
    for (const cv::Rect& rect : rects)
        EXPECT_TRUE(qvRectInside(rect, gray.size())) << rect;
}

void readChoices(const cv::Mat& gray, const cv::Rect& rect, const std::vector<cv::Rect>& items) {
    std::vector<QvQuestionInfo> questions;
    qvFindChoiceQuestions(questions, gray, rect, {});
    qvAddChoiceQuestions(questions, gray, rect, QV_BLOCK_ORDER_ROWS, 1, textsOf("AB"), QV_QUESTION_SINGLE_CHOICE);
    QvQuestionInfo known;
    known.itemPos = items;
    known.itemText = textsOf("AB");
    if (QvQuestionInfo question = known; qvRelocateChoiceQuestion(question, gray))
        questions.push_back(question);
    if (QvQuestionInfo question = known; qvLocateChoiceQuestion(question, gray, rect, true))
        questions.push_back(question);
    for (const QvQuestionInfo& question : questions)
        expectOnPage(question.itemPos, gray);
    questions.push_back(known);
    qvChoiceQuestionsDiscern(questions, gray);
}

void readIdentities(const cv::Mat& gray, const cv::Rect& rect, const std::vector<cv::Rect>& items) {
    QvPaperInfo model;
    model.absent.pos = model.studentId.roomSeatV.pos = model.studentId.number.pos = rect;
    model.studentId.number.itemPos = {items};
    model.studentId.number.itemText = {textsOf("01")};
    model.studentId.number.locationDoubt = false;
    QvPaperInfo sheet;
    model.studentId.type = QV_STUDENT_ID_NUMBER;
    qvStudentNumberDiscern(sheet.studentId.number, gray, {}, &model);
    qvStudentNumberDiscernInRect(sheet.studentId.number, gray, rect, QV_BLOCK_ORDER_COLUMNS, 2, textsOf("01"));
    model.studentId.type = QV_STUDENT_ID_ROOM_SEAT_V;
    cv::Rect located = rect;
    qvRoomSeatLocateV(located, gray, &model);
    qvRoomSeatDiscernV(sheet.studentId.roomSeatV, gray, {rect, located}, nullptr);
    qvRoomSeatDiscernH(sheet.studentId.roomSeatH, gray, {rect});
    qvRoomSeatDiscernInRect(sheet.studentId, gray, rect);
    if (qvAbsentSmearDiscern(sheet.absent, gray, model.absent) || qvAbsentSmearDiscernInRect(sheet.absent, gray, rect))
        expectOnPage({sheet.absent.pos}, gray);
}

void readStrips(const cv::Mat& gray, const cv::Rect& rect) {
    std::vector<cv::Rect> strips;
    qvFindErrorGrids(gray, {rect}, strips);
    expectOnPage(strips, gray);
    QvErrorGridInfo grid{rect, {}};
    qvErrorGridDiscern(gray, grid);
    ASSERT_EQ(std::ssize(grid.cells), kQvErrorGridCells);
    EXPECT_TRUE(qvRectInside(rect, gray.size()) || grid.cells[0].unsure);
}

// Blotches of the size of pencil marks, which every reader finds something in.
cv::Mat blotches(cv::RNG& random, cv::Size size) {
    cv::Mat coarse(size / 8 + cv::Size(1, 1), CV_8UC1);
    random.fill(coarse, cv::RNG::UNIFORM, 0, 400);
    cv::resize(coarse, coarse, size, 0, 0, cv::INTER_NEAREST);
    return coarse;
}

TEST(HostileInput, NoRectangleStopsAReader) {
    constexpr int kPlaces[] = {0, 0, 0, 1, 3, 40, 99, 195, 219, 220, -1, -30, INT_MAX, INT_MIN};
    constexpr int kLengths[] = {0, 1, 2, 3, 9, 10, 11, 20, 21, 26, 45, 62, 101, 121, 180, 219, 220, 500, -5, INT_MAX};
    cv::RNG random(7);
    const auto any = [&](const auto& values) { return values[random(std::size(values))]; };
    const auto anyRect = [&] { return cv::Rect{any(kPlaces), any(kPlaces), any(kLengths), any(kLengths)}; };
    for (int trial = 0; trial < 600; ++trial) {
        const cv::Mat gray =
            blotches(random, trial % 10 == 0 ? cv::Size(1 + trial % 7, 1 + trial % 3) : cv::Size(220, 220));
        const cv::Rect rect = anyRect();
        const cv::Rect second = trial % 2 == 0 ? anyRect() : cv::Rect(any(kPlaces), rect.y, rect.width, rect.height);
        SCOPED_TRACE(testing::Message() << rect << second << " on " << gray.size());
        readChoices(gray, rect, {rect, second});
        readIdentities(gray, rect, {rect, second});
        readStrips(gray, rect);
        std::vector<cv::Rect> boxes;
        qvFindRectBoxes(gray, boxes);
        expectOnPage(boxes, gray);
    }
}

TEST(HostileInput, SquaredPaperGivesFewFramesToFit) {
    DrawnPage page;
    for (int at = 0; at < page.gray.cols; at += 12) {
        page.fill({at, 0, 2, page.gray.rows}, 0);
        page.fill({0, at, page.gray.cols, 2}, 0);
    }
    std::vector<cv::Rect> frames;
    qvFindStudentNumberGrid(200, 304, page.gray, frames);
    EXPECT_GT(frames.size(), 0U);
    EXPECT_LT(frames.size(), 500U);
}

}  // namespace
