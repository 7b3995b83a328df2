#include "ocr/questions/red_ink.h"

#include <opencv2/imgproc.hpp>

#include "ocr/questions/right_and_wrong_mark.h"
#include "trained_readers.h"

namespace {

const cv::Scalar kRed(40, 30, 210);
const cv::Scalar kBlue(190, 60, 30);

TEST(RedInkMap, MeasuresRedness) {
    const cv::Mat3b colors({1, 6},
                           {{0, 0, 255}, {100, 100, 200}, {120, 120, 120}, {0, 200, 180}, {0, 101, 150}, {90, 0, 90}});
    cv::Mat red;
    qvRedInkMap(colors, red);
    EXPECT_EQ(std::vector<uchar>(red), (std::vector<uchar>{255, 200, 0, 0, 128, 63}));
}

TEST(RightAndWrongMark, TheSideOfTheRedStrokeIsTheAnswer) {
    const struct {
        std::vector<cv::Rect> strokes;  // in the box, which is 80 wide
        std::wstring answer;
        bool unsure = false;
        cv::Scalar ink = kRed;
    } cases[] = {
        {{}, L"T"},
        {{{10, 6, 18, 18}}, L"T"},
        {{{50, 6, 18, 18}}, L"F"},
        {{{32, 6, 24, 18}}, L"F", true},
        {{{10, 6, 18, 18}, {50, 6, 18, 18}}, L"TF", true},
        {{{50, 6, 6, 6}}, L"T"},
        {{{50, 6, 18, 18}}, L"T", false, kBlue},
    };
    const cv::Rect box(20, 20, 80, 30);
    for (const auto& [strokes, answer, unsure, ink] : cases) {
        SCOPED_TRACE(testing::PrintToString(strokes));
        cv::Mat3b page(70, 120, {255, 255, 255});
        cv::rectangle(page, box, {0, 0, 0}, 2);
        for (const cv::Rect& stroke : strokes)
            cv::line(page(box), stroke.tl(), stroke.br(), ink, 2);
        std::vector<QvQuestionInfo> questions;
        cv::Mat gray;
        lwcvToGray(page, gray);
        ASSERT_TRUE(qvRightAndWrongMarkDiscernInRect(questions, gray, {14, 14, 92, 42}, false, page, {}));
        qvRightAndWrongMarksDiscern(questions, page);
        EXPECT_EQ(questions[0].answer, answer);
        EXPECT_EQ(questions[0].unsure, unsure);
    }
}

TEST(RightAndWrongMark, AnUnusableBoxIsNotCountedAsRight) {
    const cv::Mat3b page(70, 120, {255, 255, 255});
    for (const cv::Rect& box : {cv::Rect(0, 0, 19, 40), cv::Rect(0, 0, 40, 9), cv::Rect(81, 0, 40, 30)}) {
        QvQuestionInfo question = {.pos = {box}, .answer = L"T", .unsure = false};
        EXPECT_FALSE(qvRightAndWrongMarkDiscern(question, page));
        EXPECT_TRUE(question.answer.empty() && question.unsure);
    }
}

TEST_F(TrainedReaders, OnlySymbolsOutsideMachineReadAreasCount) {
    cv::Mat3b page(200, 200, {255, 255, 255});
    cv::polylines(page, std::vector<cv::Point>{{50, 70}, {62, 88}, {90, 50}}, false, kRed, 2);
    cv::circle(page, {150, 150}, 2, kRed, cv::FILLED);
    cv::line(page, {20, 180}, {60, 140}, kBlue, 2);
    const struct {
        QV_QUESTION_TYPE type;
        cv::Rect area;
        bool kept;
    } cases[] = {
        {QV_QUESTION_SUBJECTIVE, {0, 0, 200, 200}, true},
        {QV_QUESTION_SINGLE_CHOICE, {0, 0, 70, 200}, false},  // half of the tick
        {QV_QUESTION_SINGLE_CHOICE, {0, 0, 60, 200}, true},
        {QV_QUESTION_SCORE_BOX, {60, 60, 10, 10}, false},  // the tick spans it
    };
    std::vector<QvCommentSymbol> symbols;
    for (const auto& [type, area, kept] : cases) {
        QvPaperInfo paper;
        paper.questions = {{.type = type, .pos = {area}}};
        ASSERT_TRUE(qvCommentSymbolDiscern(symbols, page, paper));
        ASSERT_EQ(symbols.size(), kept ? 1U : 0U) << area;
        EXPECT_TRUE(! kept || (symbols[0].type == QV_COMMENT_SYMBOL_TICK && ! symbols[0].unsure));
    }
}

// A page grey but for a teacher's tick is searched wherever the tick lies, to the last pixels of its rows.
TEST_F(TrainedReaders, ASymbolOnAGreyPageIsFoundToItsRightEdge) {
    for (const int right : {120, 204}) {
        cv::Mat3b page(200, 205, {250, 250, 250});
        cv::line(page, {10, 20}, {190, 20}, cv::Scalar::all(60), 1);
        cv::polylines(page, std::vector<cv::Point>{{right - 10, 82}, {right - 6, 94}, {right, 70}}, false, kRed, 2);
        std::vector<QvCommentSymbol> symbols;
        ASSERT_TRUE(qvCommentSymbolDiscern(symbols, page, {}));
        EXPECT_EQ(symbols.size(), 1U) << right;
    }
}

}  // namespace
