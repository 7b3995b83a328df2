#include <gtest/gtest.h>

#include <climits>

#include "paper/paper_info.h"
#include "paper/question_number.h"
#include "paper/texts.h"

TEST(QuestionNumber, SignsAndDigitsAreReadAndSaturate) {
    const std::pair<const wchar_t*, int> cases[] = {{L"--7", 7},
                                                    {L"-+-3", 3},
                                                    {L"+-+2x", -2},
                                                    {L"x5", 0},
                                                    {L" 5", 0},
                                                    {L"--", 0},
                                                    {L"99999999999", INT_MAX},
                                                    {L"-99999999999", INT_MIN}};
    for (const auto& [text, value] : cases)
        EXPECT_EQ(qvParseSignedInt(text), value) << text;
}

TEST(QuestionNumber, IsNormalisedAndCountedOn) {
    struct Case {
        const wchar_t* typed;
        const wchar_t* normalised;
        const wchar_t* next;
    };
    const Case cases[] = {{L"12-14", L"12-14", L"15"}, {L"12.3-12.5", L"12.3-12.5", L"12.6"},
                          {L"12-12", L"12", L"13"},    {L"14-12", L"14", L"13"},
                          {L"12.0", L"12", L"13"},     {L"3.2", L"3.2", L"3.3"},
                          {L"", L"0", L"1"},           {L"99999999999", L"2147483647", L"2147483647"}};
    for (const Case& each : cases) {
        EXPECT_EQ(qvNormalizeQuestionNumber(each.typed), each.normalised);
        std::vector<QvQuestionInfo> questions{{.questionNo = each.typed}, {}};
        qvAutoQuestionNumber(questions, 1);
        EXPECT_EQ(questions[1].questionNo, each.next);
    }
}

TEST(Questions, AreSortedByValueAndSplitByWhoMarksThem) {
    std::vector<QvQuestionInfo> questions{{.type = QV_QUESTION_RIGHT_WRONG, .questionNo = L"10"},
                                          {.type = QV_QUESTION_SCORE_BOX, .questionNo = L"9.1"},
                                          {.type = QV_QUESTION_SINGLE_CHOICE, .questionNo = L"9-11"}};
    qvSortQuestions(questions);
    std::vector<QvQuestionInfo> choices(5);
    std::vector<QvQuestionInfo> subjective;
    qvSplitQuestions(questions, choices, subjective);
    ASSERT_EQ(choices.size(), 2U);
    EXPECT_EQ(choices[0].questionNo, L"9-11");
    EXPECT_EQ(choices[1].autoNo, 3);
    EXPECT_EQ(subjective.at(0).autoNo, 2);
}

TEST(StudentId, TheTypeSelectsTextRectangleAndDoubt) {
    QvStudentIdInfo id;
    id.roomSeatH = {{1, 0, 1, 1}, L"99", L"9", false, false, false};
    id.roomSeatV = {{2, 0, 1, 1}, L"03", L"12", false, false, true};
    id.code = {.text = L"777", .boundingRect = {3, 0, 1, 1}};
    id.number = {.pos = {4, 0, 1, 1}, .number = L"9909", .locationDoubt = false, .unsure = false};
    id.handwritten = {.pos = {5, 0, 1, 1}, .number = L"55", .unsure = false};
    struct Case {
        QV_STUDENT_ID_TYPE type;
        const wchar_t* text;
        int x;
        bool doubtful;
    };
    const Case cases[] = {{QV_STUDENT_ID_ROOM_SEAT_H, L"99 9", 1, false},
                          {QV_STUDENT_ID_ROOM_SEAT_V, L"03 12", 2, true},
                          {QV_STUDENT_ID_BAR_CODE, L"777", 3, false},
                          {QV_STUDENT_ID_ANY_QR_CODE, L"777", 3, true},
                          {QV_STUDENT_ID_NUMBER, L"9909", 4, false},
                          {QV_STUDENT_ID_HANDWRITTEN, L"55", 5, true},
                          {QV_STUDENT_ID_NONE, L"", 0, true}};
    for (const Case& each : cases) {
        SCOPED_TRACE(each.type);
        id.type = each.type;
        cv::Rect rect;
        EXPECT_EQ(qvStudentIdRect(id, rect), each.x != 0);
        EXPECT_EQ(rect.x, each.x);
        EXPECT_EQ(qvStudentIdText(id), each.text);
        EXPECT_EQ(qvStudentIdIsDoubtful(id), each.doubtful);
        EXPECT_EQ(qvStudentIdIsAllNines(id), each.type == QV_STUDENT_ID_ROOM_SEAT_H);
    }
}

TEST(Texts, ComposedTextsTakeTheirParts) {
    EXPECT_EQ(qvTaskStateText(QV_TASK_STATE_NETWORK_ERROR, 404, L"%s"), L"网络错误，错误码:404, %s");
    EXPECT_EQ(qvTaskStateText(QV_TASK_STATE_EXAM_LOOKUP_FAILED, 404, L"x"), L"查询试卷信息出错，x");
    EXPECT_EQ(qvTaskStateText(QV_TASK_STATE_SUCCESS, 404, L"x"), L"处理成功");
    EXPECT_EQ(qvTaskStateText(static_cast<QV_TASK_STATE>(23)), L"未知错误");
    EXPECT_EQ(qvStudentIdModeText(0x30), L"手写学生考号,区域版二维码考号");
    EXPECT_EQ(qvStudentIdModeText(0x80), L"错误");
    EXPECT_EQ(qvQuestionTypeText(qvQuestionTypeFromText(L"评分框")), L"登分框");
}
