#include <opencv2/imgproc.hpp>

#include <cstdint>
#include <functional>
#include <vector>

#include "ocr/grids/rects.h"
#include "platform/encoding.h"
#include "sheets/pen.h"
#include "sheets/sheets.h"
#include "trained_readers.h"

namespace {

const cv::Rect kNearly(2, 2, 3, 3);

TEST(ScoreText, GivesItsValue) {
    const struct {
        std::wstring text;
        double value;
        bool crossed = false;
    } cases[] = {{L"", 0},       {L"+3_", 3.5},  {L"+__", 0.5}, {L"_12", 12}, {L"+1__5_", 15.5}, {L"_1_+5_", 15},
                 {L"+-2", -2.5}, {L"_-__-4", 4}, {L"_2-", 2},   {L"_-0", 0},  {L"_1X", 1, true}};
    for (const auto& [text, value, expectCrossed] : cases) {
        bool crossed = ! expectCrossed;
        const double parsed = qvParseScoreText(text, crossed);
        EXPECT_EQ(parsed, value) << text;
        EXPECT_EQ(std::signbit(parsed), value < 0) << text;
        EXPECT_EQ(crossed, expectCrossed) << text;
    }
}

TEST_F(TrainedReaders, ADrawnScoreBoxIsNumberedReadAndFoundAgain) {
    const sheets::Sheet sheet =
        sheets::makeJoined({.sections = {{sheets::Kind::Scored, 2}}}, {.questions = {L"6", L"4.5"}});
    const cv::Mat gray = grayOf(sheet.image);
    std::vector<QvQuestionInfo> questions;
    EXPECT_FALSE(qvAddScoreBoxQuestion(questions, gray, {5000, 0, 60, 60}, {}, true, sheet.image));
    for (const QvQuestionInfo& truth : sheet.truth.questions) {
        ASSERT_TRUE(qvAddScoreBoxQuestion(questions, gray, qvGrowRect(truth.pos[0], 4), {}, true, sheet.image));
        QvQuestionInfo question = questions.back();
        EXPECT_EQ(question.questionNo, truth.questionNo);
        EXPECT_EQ(question.score, truth.score);
        EXPECT_FALSE(question.unsure || question.locationDoubt);

        question.pos[0] += cv::Point(-8, 6);
        ASSERT_TRUE(qvScoreBoxRelocate(question, gray));
        EXPECT_TRUE(qvIsSimilarRect(question.pos[0], truth.pos[0], kNearly)) << question.pos[0] << truth.pos[0];
    }
}

TEST(ScoreBoxes, ABoxDrawnLooselyInAColumnOrRowOfBoxesIsFoundWhereOneDrawnCloselyIs) {
    constexpr int kClosely = 4;   // pixels outside the frame
    constexpr int kLoosely = 20;  // as far as the search reaches, past the paper between two boxes
    const cv::Size box(57, 61);
    for (const cv::Point next : {cv::Point(0, box.height + 19), cv::Point(box.width + 19, 0)}) {
        cv::Mat gray(500, 500, CV_8UC1, cv::Scalar(255));
        const std::vector<cv::Rect> boxes = {{{100, 100}, box}, {cv::Point(100, 100) + next, box}};
        for (const cv::Rect& frame : boxes)
            cv::rectangle(gray, frame, 0, 3);
        std::vector<QvQuestionInfo> questions;
        for (const cv::Rect& frame : boxes) {
            ASSERT_TRUE(qvAddScoreBoxQuestion(questions, gray, qvGrowRect(frame, kClosely), {}, false, {}));
            ASSERT_TRUE(qvAddScoreBoxQuestion(questions, gray, qvGrowRect(frame, kLoosely), {}, false, {}));
            const cv::Rect& closely = questions.end()[-2].pos[0];
            const cv::Rect& loosely = questions.back().pos[0];
            EXPECT_TRUE(qvIsSimilarRect(loosely, closely, kNearly)) << loosely << " for " << closely;
        }
    }
}

TEST_F(TrainedReaders, ACrossInAScoreBoxLowersItsConfidence) {
    cv::Mat3b box(54, 50, {255, 255, 255});
    cv::rectangle(box, cv::Rect(2, 2, 46, 50), {0, 0, 0}, 2);
    cv::line(box, {12, 12}, {38, 42}, {40, 30, 210}, 1, cv::LINE_AA);
    cv::line(box, {38, 12}, {12, 42}, {40, 30, 210}, 1, cv::LINE_AA);
    QvQuestionInfo question = {.pos = {{0, 0, 50, 54}}};
    ASSERT_TRUE(qvScoreBoxQuestionDiscern(question, box, QV_SCORE_BOX_SINGLE));
    EXPECT_EQ(question.answer, L"_X_");
    EXPECT_LE(question.confidence, 0.6);
}

// Ink that says no score: an empty box is read as nothing, but one that is blacked out, filled in or scribbled over
// must reach a person rather than pass as an empty box or a score.
TEST_F(TrainedReaders, AScoreBoxThatIsInkedOverOrScribbledIsUnsure) {
    const cv::Scalar red(45, 35, 205);
    const cv::Rect inside(4, 4, 42, 46);
    const auto fill = [&](const cv::Scalar& ink) { return [=](cv::Mat3b& box) { box(inside).setTo(ink); }; };
    const auto zigzag = [&](cv::Mat3b& box) {
        std::vector<cv::Point> corners;
        for (int row = 0; row < 12; ++row)
            corners.emplace_back(row % 2 == 0 ? inside.x : inside.br().x, inside.y + row * inside.height / 11);
        cv::polylines(box, corners, false, red, 5, cv::LINE_AA);
    };
    const auto scribble = [&](std::uint64_t seed) {
        return [&, seed](cv::Mat3b& box) {
            cv::polylines(box, scribbleIn(inside, 40, 9, seed), false, red, 2, cv::LINE_AA);
        };
    };
    // A double box whose tens are blacked out is no score of units alone.
    const auto blackTens = [&](cv::Mat3b& box) {
        box(cv::Rect(4, 4, 44, 46)).setTo(cv::Scalar::all(20));
        cv::putText(box, "5", {62, 42}, cv::FONT_HERSHEY_SIMPLEX, 1.2, red, 3, cv::LINE_AA);
    };
    const struct {
        const char* ink;
        int type;
        std::function<void(cv::Mat3b&)> draw;
    } cases[] = {
        {"black", QV_SCORE_BOX_SINGLE, fill(cv::Scalar::all(10))},
        {"dark grey", QV_SCORE_BOX_SINGLE, fill(cv::Scalar::all(60))},
        {"grey", QV_SCORE_BOX_SINGLE, fill(cv::Scalar::all(110))},
        {"red", QV_SCORE_BOX_SINGLE, fill(red)},
        {"a red zigzag", QV_SCORE_BOX_SINGLE, zigzag},
        {"a scribble", QV_SCORE_BOX_SINGLE, scribble(1)},
        {"another scribble", QV_SCORE_BOX_SINGLE, scribble(2)},
        {"black tens", QV_SCORE_BOX_DOUBLE, blackTens},
    };
    for (const auto& [ink, type, draw] : cases) {
        const int width = type == QV_SCORE_BOX_DOUBLE ? 100 : 50;
        cv::Mat3b box(54, width, {235, 235, 235});
        cv::rectangle(box, cv::Rect(1, 1, width - 2, 52), cv::Scalar::all(60), 2);
        draw(box);
        QvQuestionInfo question = {.pos = {{0, 0, width, 54}}};
        qvScoreBoxQuestionDiscern(question, box, type);
        EXPECT_TRUE(question.unsure) << ink << " read " << lwWstringToUtf8(question.answer) << " at "
                                     << question.confidence;
    }
}

// Where the scan's edge or a fold cuts into a box, what is left of a score is no score: 57 without its units is no 5.
TEST_F(TrainedReaders, AScoreBoxThatIsCutIsUnsure) {
    const struct {
        int type;
        std::vector<std::wstring> scores;
    } kinds[] = {{QV_SCORE_BOX_SINGLE, {L"5", L"8", L"4", L"2"}}, {QV_SCORE_BOX_DOUBLE, {L"57", L"38", L"94", L"20"}}};
    for (const auto& [type, scores] : kinds) {
        const sheets::Sheet sheet = sheets::makeJoined(
            {.sections = {{sheets::Kind::Scored, 4}}, .doubleScoreBoxes = type == QV_SCORE_BOX_DOUBLE},
            {.questions = scores});
        for (const QvQuestionInfo& truth : sheet.truth.questions) {
            const cv::Rect box = truth.pos[0];
            QvQuestionInfo whole = {.pos = {box}};
            qvScoreBoxQuestionDiscern(whole, sheet.image, type);
            EXPECT_EQ(whole.score, truth.score);
            EXPECT_FALSE(whole.unsure) << truth.score;
            const struct {
                const char* cut;
                cv::Rect white;
            } cuts[] = {
                {"the right 40 %", {box.x + box.width * 6 / 10, box.y, box.width, box.height}},
                {"the right quarter", {box.x + box.width * 3 / 4, box.y, box.width, box.height}},
                {"the left 40 %", {box.x, box.y, box.width * 4 / 10, box.height}},
                {"the bottom half", {box.x, box.y + box.height / 2, box.width, box.height}},
                {"the top third", {box.x, box.y, box.width, box.height / 3}},
            };
            for (const auto& [cut, white] : cuts) {
                cv::Mat image = sheet.image.clone();
                image(white).setTo(cv::Scalar::all(255));
                QvQuestionInfo question = {.pos = {box}};
                qvScoreBoxQuestionDiscern(question, image, type);
                EXPECT_TRUE(question.unsure) << truth.score << " without " << cut << " read "
                                             << lwWstringToUtf8(question.answer) << " at " << question.confidence;
            }
        }
    }
}

// A box of a table may have the table's heavy border on one side and faint rules on the others: it is whole.
TEST_F(TrainedReaders, AScoreBoxOfATableWithUnequalRulesIsRead) {
    const cv::Scalar red(45, 35, 205);
    for (const int rule : {200, 215}) {
        cv::Mat3b box(54, 50, {240, 240, 240});
        cv::line(box, {1, 1}, {48, 1}, cv::Scalar::all(rule), 1);
        cv::line(box, {1, 52}, {48, 52}, cv::Scalar::all(rule), 1);
        cv::line(box, {48, 1}, {48, 52}, cv::Scalar::all(rule), 1);
        cv::line(box, {1, 0}, {1, 53}, cv::Scalar::all(20), 4);
        cv::putText(box, "7", {15, 40}, cv::FONT_HERSHEY_SIMPLEX, 1.1, red, 3, cv::LINE_AA);
        cv::GaussianBlur(box, box, {3, 3}, 0.7);
        QvQuestionInfo question = {.pos = {{0, 0, 50, 54}}};
        qvScoreBoxQuestionDiscern(question, box, QV_SCORE_BOX_SINGLE);
        EXPECT_EQ(question.answer, L"_7_") << rule;
        EXPECT_FALSE(question.unsure) << rule << " at " << question.confidence;
    }
}

// A box partly off the page is read from the part on it; an empty one is no score of 0.
TEST_F(TrainedReaders, AScoreBoxThatCannotBeReadIsLeftUnsure) {
    cv::Mat3b page(100, 100, {255, 255, 255});
    cv::line(page, {84, 14}, {96, 46}, {45, 35, 205}, 2, cv::LINE_AA);
    cv::line(page, {96, 14}, {84, 46}, {45, 35, 205}, 2, cv::LINE_AA);
    const struct {
        cv::Rect box;
        int type;
        bool read;
    } cases[] = {
        {{81, 0, 100, 60}, QV_SCORE_BOX_SINGLE, true},
        {{80, 0, 100, 60}, QV_SCORE_BOX_DOUBLE, true},
        {{81, 0, 100, 60}, QV_SCORE_BOX_DOUBLE, false},
        {{100, 0, 50, 50}, QV_SCORE_BOX_SINGLE, false},
        {{50, 0, 50, 50}, 2, false},
        {{40, 55, 100, 60}, QV_SCORE_BOX_SINGLE, false},
        {{40, 55, 100, 60}, QV_SCORE_BOX_DOUBLE, false},
    };
    for (const auto& [box, type, read] : cases) {
        QvQuestionInfo question = {.pos = {box}, .answer = L"old", .unsure = false};
        EXPECT_EQ(qvScoreBoxQuestionDiscern(question, page, type), read) << box;
        EXPECT_EQ(question.pos[0].br().x, page.cols) << box;
        EXPECT_EQ(question.answer.empty() && question.unsure, ! read) << box;
    }
}

// Markers write small in large boxes. Here every digit takes a fifth of its box's height: read as the box stands, a
// quarter of them came out wrong or unsure.
TEST_F(TrainedReaders, AScoreWrittenSmallInItsBoxIsRead) {
    constexpr int kDigits = 300;
    constexpr int kMinRight = kDigits * 95 / 100;
    const cv::Rect box(0, 0, 50, 54);
    const cv::Rect2d written(22, 22, 6, 11);
    int right = 0;
    for (int drawn = 0; drawn < kDigits; ++drawn) {
        const int digit = drawn % 10;
        sheets::Canvas canvas(box.size(), 1, sheets::grayInk(40));
        canvas.frame(box, 3);
        sheets::Pen(canvas, sheets::Dice(drawn, sheets::Purpose::Teacher), {45, 35, 205})
            .glyph(std::to_wstring(digit), written);
        QvQuestionInfo question = {.pos = {box}};
        qvScoreBoxQuestionDiscern(question, canvas.picture(), QV_SCORE_BOX_SINGLE);
        EXPECT_TRUE(question.score == digit || question.unsure)
            << digit << " read " << lwWstringToUtf8(question.answer) << " at " << question.confidence;
        right += question.score == digit && ! question.unsure ? 1 : 0;
    }
    EXPECT_GE(right, kMinRight);
}

}  // namespace
