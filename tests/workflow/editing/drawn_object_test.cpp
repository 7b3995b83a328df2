#include "workflow/editing/drawn_object.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include "ocr/grids/rects.h"
#include "ocr/identity/handwritten_numeral_box.h"
#include "ocr/questions/score_box.h"
#include "sheets/sheets.h"
#include "workflow/editing/question_areas.h"

namespace {

using sheets::Identity;
using sheets::Kind;

constexpr int kHandSlack = 4;  // pixels by which a rectangle is drawn too wide

QvObjectInfo object(QV_OBJECT_TYPE type, bool horizontal = false, int number = 5, int options = 4) {
    return {type, horizontal, number, options, qvItemTextsFromLines(qvDefaultItemLines(type, options), options)};
}

cv::Rect around(const std::vector<cv::Rect>& rects) {
    cv::Rect bounds;
    qvBlocksBoundingRect(bounds, rects, false);
    return qvGrowRect(bounds, kHandSlack);
}

cv::Rect aroundOptions(const std::vector<QvQuestionInfo>& questions) {
    return around({questions.front().itemPos.front(), questions.back().itemPos.back()});
}

cv::Rect aroundIdentity(const QvStudentIdInfo& id) {
    if (id.type == QV_STUDENT_ID_NUMBER)
        return around({id.number.itemPos.front().front(), id.number.itemPos.back().back()});
    cv::Rect area;
    qvStudentIdRect(id, area);
    return around({area});
}

TEST(DrawnObject, EveryKindOfIdentityIsGuessedAndFound) {
    ASSERT_TRUE(qvHandwrittenNumeralBoxInit());
    const struct {
        Identity printed;
        QV_OBJECT_TYPE guess;
        QvObjectInfo described;
    } cases[] = {
        {Identity::FilledNumber, QV_OBJECT_FILLED_NUMBER, object(QV_OBJECT_FILLED_NUMBER, false, 8, 10)},
        {Identity::QrCode, QV_OBJECT_QR_NUMBER, object(QV_OBJECT_QR_NUMBER)},
        {Identity::RegionalQrCode, QV_OBJECT_QR_NUMBER, object(QV_OBJECT_QR_NUMBER)},
        {Identity::Barcode, QV_OBJECT_BARCODE_NUMBER, object(QV_OBJECT_BARCODE_NUMBER)},
        {Identity::Handwritten, QV_OBJECT_FILLED_NUMBER, object(QV_OBJECT_HANDWRITTEN_NUMBER, true, 8)},
        {Identity::ClassSeatAcross, QV_OBJECT_FILLED_NUMBER, object(QV_OBJECT_ROOM_SEAT)},
    };
    for (const auto& [printed, guess, described] : cases) {
        SCOPED_TRACE(static_cast<int>(printed));
        const sheets::Design design{.identity = printed};
        const auto sheet = sheets::makeJoined(design, {.identity = sheets::randomAnswers(design, 1).identity});
        const cv::Rect rect = aroundIdentity(sheet.truth.studentId);
        EXPECT_EQ(qvPresetObject(QvDrawIntent::Student, QV_MARKING_MODE_TRACELESS, sheet.image, rect).type, guess);
        QvPaperInfo paper;
        ASSERT_TRUE(qvAddDrawnObject(paper, sheet.image, rect, described, {}));
        EXPECT_EQ(paper.studentId.type, sheet.truth.studentId.type);
        EXPECT_EQ(qvStudentIdText(paper.studentId), qvStudentIdText(sheet.truth.studentId));
    }
}

// The rows of a number's grid are its digits: one drawn a row off reads every digit as the next.
TEST(DrawnObject, AFilledNumberDrawnPastItsGridOrIntoItIsReadOnItsOwnRows) {
    const sheets::Design design{.identity = Identity::FilledNumber};
    const auto sheet = sheets::makeJoined(design, {.identity = sheets::randomAnswers(design, 1).identity});
    const cv::Rect fitting = aroundIdentity(sheet.truth.studentId);
    const cv::Rect drawings[] = {
        fitting + cv::Size(0, 25),  // 26701831 for 37812942, and sure of it
        fitting - cv::Point(0, 25) + cv::Size(0, 25),
        fitting - cv::Point(50, 0) + cv::Size(50, 0),
        fitting + cv::Size(50, 0),
        fitting + cv::Point(0, 12) - cv::Size(0, 12),
    };
    for (const cv::Rect& drawn : drawings) {
        QvPaperInfo paper;
        ASSERT_TRUE(qvAddDrawnObject(paper, sheet.image, drawn, object(QV_OBJECT_FILLED_NUMBER, false, 8, 10), {}))
            << drawn;
        EXPECT_EQ(qvStudentIdText(paper.studentId), qvStudentIdText(sheet.truth.studentId)) << drawn;
    }
}

TEST(DrawnObject, QuestionsAreAppendedAndNumberedOn) {
    const struct {
        sheets::Section printed;
        QvObjectInfo described;
        QV_QUESTION_TYPE type;
    } cases[] = {
        {{Kind::ChoiceRows, 5}, object(QV_OBJECT_SINGLE_CHOICE, true), QV_QUESTION_SINGLE_CHOICE},
        {{Kind::ChoiceColumns, 5}, object(QV_OBJECT_MULTIPLE_CHOICE), QV_QUESTION_MULTIPLE_CHOICE},
        {{Kind::Written}, object(QV_OBJECT_SUBJECTIVE), QV_QUESTION_SUBJECTIVE},
        {{Kind::Scored}, object(QV_OBJECT_SCORE_BOX), QV_QUESTION_SCORE_BOX},
        {{Kind::RightWrong}, object(QV_OBJECT_RIGHT_WRONG_BOX), QV_QUESTION_RIGHT_WRONG},
    };
    // The two areas of choices lie on one form, as on one model: one never takes the other's options.
    const sheets::Sheet choices = sheets::makeJoined({.sections = {cases[0].printed, cases[1].printed}});
    QvPaperInfo paper;
    auto choice = choices.truth.questions.begin();
    for (const auto& [section, described, type] : cases) {
        SCOPED_TRACE(type);
        const sheets::Sheet sheet = qvIsChoice(type) ? choices : sheets::makeJoined({.sections = {section}});
        std::vector<QvQuestionInfo> truth = sheet.truth.questions;
        if (qvIsChoice(type)) {
            truth.assign(choice, choice + section.count);
            choice += section.count;
        }
        const std::size_t count = paper.questions.size() + truth.size();
        const cv::Rect rect = qvIsChoice(type) ? aroundOptions(truth) : around(truth.front().pos);
        ASSERT_TRUE(qvAddDrawnObject(paper, sheet.image, rect, described, {}));
        ASSERT_EQ(paper.questions.size(), count);
        const QvQuestionInfo& last = paper.questions.back();
        EXPECT_EQ(last.type, type);
        EXPECT_EQ(last.autoNo, count);
        EXPECT_EQ(last.questionNo, std::to_wstring(count));
        EXPECT_TRUE(qvIsSimilarRect(last.pos.front(), truth.back().pos.front(), {6, 6, 12, 12})) << last.pos.front();
    }
}

// The print of a form printed in a pale colour makes weak edges: its options are still found where they are printed,
// not a question's number and three options at the pitch that fills the area.
TEST(DrawnObject, OptionsOfAFormPrintedInAPaleColourAreFoundWhereTheyArePrinted) {
    sheets::Design design{.printedNumber = {},
                          .identity = Identity::None,
                          .sections = {{Kind::ChoiceColumns, 40, 4, false, 16}},
                          .locatingMarks = false,
                          .heavyFrames = false};
    design.print = {.blue = 150, .green = 150, .red = 240};
    const sheets::Sheet blank = sheets::makeJoined(design);
    for (const int number : {1, 25, 40}) {
        SCOPED_TRACE(number);
        const QvQuestionInfo& printed = blank.truth.questions[number - 1];
        QvPaperInfo paper;
        ASSERT_TRUE(qvAddDrawnObject(paper, blank.image, qvGrowRect(printed.pos.front(), 3),
                                     object(QV_OBJECT_SINGLE_CHOICE, false, 1, 4), {}));
        const std::vector<cv::Rect>& found = paper.questions.back().itemPos;
        ASSERT_EQ(found.size(), printed.itemPos.size());
        for (std::size_t i = 0; i < found.size(); ++i) {
            const cv::Point off = (found[i].tl() + found[i].br()) - (printed.itemPos[i].tl() + printed.itemPos[i].br());
            EXPECT_LE(std::max(std::abs(off.x), std::abs(off.y)), 2 * 2) << "option " << i;
        }
    }
}

TEST(DrawnObject, NonsenseAndEmptyEdgesAreRefusedAndChangeNothing) {
    const sheets::Sheet sheet = sheets::makeJoined({.sections = {{Kind::ChoiceRows, 5}}});
    const cv::Rect options = aroundOptions(sheet.truth.questions);
    std::vector<std::pair<QvObjectInfo, cv::Rect>> cases{
        {{QV_OBJECT_SINGLE_CHOICE, true, 5, 4, {L"A", L"B", L"C", L""}}, options},
        {object(QV_OBJECT_SINGLE_CHOICE, true, 5, 0), options},
        {object(QV_OBJECT_SUBJECTIVE), {sheets::kPageWidth, 0, 50, 50}},
    };
    for (const QV_OBJECT_TYPE type : qvOfferedObjectTypes(QV_MARKING_MODE_TRACED)) {
        for (const cv::Rect edge : {cv::Rect(0, 0, 6, 6),
                                    {sheets::kPageWidth - 1, sheets::kPageHeight - 1, 6, 6},
                                    {0, 500, 6, 200},
                                    {300, sheets::kPageHeight - 2, 200, 6}})
            cases.insert(cases.end(), {{object(type), edge}, {object(type, true, 1, 1), edge}});
    }
    for (const QV_OBJECT_TYPE type : {QV_OBJECT_SINGLE_CHOICE, QV_OBJECT_FILLED_NUMBER, QV_OBJECT_HANDWRITTEN_NUMBER}) {
        for (const int count : {0, -1, INT_MAX})
            cases.emplace_back(object(type, true, count), options);
    }
    for (const auto& [described, rect] : cases) {
        SCOPED_TRACE(testing::Message() << "type " << described.type << ", " << described.number << " in " << rect);
        QvPaperInfo paper = sheet.truth;
        EXPECT_FALSE(qvAddDrawnObject(paper, sheet.image, rect, described, {}));
        EXPECT_EQ(paper.questions.size(), 5);
        EXPECT_EQ(paper.studentId.type, QV_STUDENT_ID_NUMBER);
        EXPECT_EQ(paper.absent.pos, sheet.truth.absent.pos);
    }
}

TEST(DrawnObject, WhateverIsFoundInInkAtTheEdgeLiesOnTheSheet) {
    ASSERT_TRUE(qvHandwrittenNumeralBoxInit() && qvScoreBoxInit());
    cv::Mat noise(60, 80, CV_8UC3);
    cv::RNG(1).fill(noise, cv::RNG::UNIFORM, 0, 256);
    for (const QV_OBJECT_TYPE type : qvOfferedObjectTypes(QV_MARKING_MODE_AUTO)) {
        for (const cv::Rect edge : {cv::Rect(0, 0, 6, 6), {79, 59, 6, 6}, {0, 0, 79, 59}, {0, 58, 79, 6}}) {
            for (const int count : {1, 5}) {
                QvPaperInfo paper;
                paper.studentId = {.type = QV_STUDENT_ID_QR_CODE, .code = {.text = L"999"}};
                qvAddDrawnObject(paper, noise, edge, object(type, true, count, count), {});
                for (const QvQuestionInfo& question : paper.questions) {
                    for (const cv::Rect& rect : qvIsChoice(question.type) ? question.itemPos : question.pos)
                        EXPECT_TRUE(qvRectInside(rect, noise.size())) << type << " in " << edge << ": " << rect;
                }
            }
        }
    }
}

TEST(DrawnObject, AMovedChoiceSnapsToOptionsAndAnyOtherAreaIsCutAtTheEdge) {
    const sheets::Sheet sheet = sheets::makeJoined({.sections = {{Kind::ChoiceRows, 5}, {Kind::Written}}});
    const std::vector<QvQuestionInfo>& truth = sheet.truth.questions;
    const struct {
        std::size_t question;
        cv::Rect dropped, settled;
    } cases[] = {
        {0, around(truth[4].itemPos), truth[4].pos[0]},
        {0, {790, 1138, 100, 20}, truth[0].pos[0]},
        {5, {-20, 1100, 100, 100}, {0, 1100, 80, 44}},
    };
    for (const auto& [question, dropped, settled] : cases) {
        QvPaperInfo paper = sheet.truth;
        paper.questions[question].pos = {dropped};
        qvSettlePosition(paper, sheet.image, {question, 0});
        const cv::Rect found = paper.questions[question].pos[0];
        EXPECT_TRUE(qvIsSimilarRect(found, settled, {3, 3, 3, 3})) << found << " for " << settled;
    }
}

TEST(DrawnObject, TheMarkingModeDecidesWhatIsOfferedAndAsked) {
    using enum QvDrawIntent;
    const struct {
        QV_MARKING_MODE mode;
        QvDrawIntent intent;
        QV_OBJECT_TYPE preset;
        bool asked;
        std::vector<int> alsoOffered;
    } cases[] = {
        {QV_MARKING_MODE_TRACED, None, QV_OBJECT_SCORE_BOX, true, {8, 9}},
        {QV_MARKING_MODE_TRACED, Subjective, QV_OBJECT_SCORE_BOX, false, {8, 9}},
        {QV_MARKING_MODE_TRACELESS, None, QV_OBJECT_SUBJECTIVE, false, {7}},
        {QV_MARKING_MODE_AUTO, Choice, QV_OBJECT_SINGLE_CHOICE, true, {8, 9, 7}},
        {QV_MARKING_MODE_UNSET, Student, QV_OBJECT_FILLED_NUMBER, true, {}},
    };
    for (const auto& [mode, intent, preset, asked, alsoOffered] : cases) {
        EXPECT_EQ(qvPresetObject(intent, mode, {}, {}).type, preset);
        EXPECT_EQ(qvNeedsConfirmation(intent, preset), asked);
        std::vector<int> offered{0, 1, 2, 4, 3, 10, 5, 6};
        offered.insert(offered.end(), alsoOffered.begin(), alsoOffered.end());
        EXPECT_TRUE(std::ranges::equal(qvOfferedObjectTypes(mode), offered)) << mode;
    }
}

TEST(DrawnObject, OptionTextsAreLinesCutOrPaddedToTheirCount) {
    using Texts = std::vector<std::wstring>;
    EXPECT_EQ(qvItemTextsFromLines(L"A\r\n\nB\rC\n", 5), (Texts{L"A", L"", L"B", L"C", L""}));
    EXPECT_EQ(qvItemTextsFromLines(L"对\n错\nC", 2), (Texts{L"对", L"错"}));
    EXPECT_EQ(qvItemTextsFromLines(L"A", -3), Texts{});
}

}  // namespace
