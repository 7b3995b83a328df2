#include "ocr/questions/choice_question.h"

#include <gmock/gmock.h>

#include "ocr/grids/rects.h"
#include "support/drawn_page.h"

namespace {

using Questions = std::vector<QvQuestionInfo>;
using testing::ElementsAre;

const cv::Size kOption(21, 11);
const cv::Point kAcross(27, 0);
const cv::Point kDown(0, 16);

// Two columns of three questions in the upper band, three upright questions in the lower.
struct ChoiceArea : DrawnPage {
    const cv::Rect area{50, 300, 400, 200};
    std::vector<std::vector<cv::Rect>> options;

    ChoiceArea() {
        frame(area, 3);
        fill({area.x, 385, area.width, 3}, 0);
        const std::pair<std::string, std::string> rows[] = {{"ABCD", "B"},    {"ABCD", "AC"}, {"ABCD", ""},
                                                            {"ABCD", "ABCD"}, {"ABCDE", "E"}, {"TF", "F"}};
        for (int i = 0; const auto& [labels, filled] : rows) {
            const cv::Point first(95 + i / 3 * 190, 315 + i % 3 * 22);
            text(std::to_string(++i + 10), first + cv::Point(-20, 9));
            options.push_back(boxes({first, kOption}, kAcross, labels, filled));
        }
        for (int x = 66; const char* filled : {"D", "A", "BC"}) {
            text("20", {x + 3, 405});
            options.push_back(boxes({{x, 412}, kOption}, kDown, "ABCD", filled));
            x += 30;
        }
    }

    QvQuestionInfo modelQuestion(int index, cv::Point shift) const {
        QvQuestionInfo question;
        question.itemText = textsOf("ABCD");
        for (const cv::Rect& option : options[index])
            question.itemPos.push_back(option + shift);
        return question;
    }

    void expectAt(const QvQuestionInfo& question, std::size_t index) const {
        ASSERT_EQ(question.itemPos.size(), options[index].size()) << index;
        for (std::size_t i = 0; i < question.itemPos.size(); ++i)
            EXPECT_TRUE(qvIsSimilarRect(question.itemPos[i], options[index][i], {2, 2, 2, 2}))
                << question.itemPos[i] << " for " << options[index][i];
    }
};

std::vector<std::wstring> answersOf(const Questions& questions) {
    std::vector<std::wstring> answers;
    for (const QvQuestionInfo& question : questions)
        answers.push_back(question.answer + (question.unsure || question.locationDoubt ? L"?" : L""));
    return answers;
}

Questions findAndRead(const ChoiceArea& page, const QvDiscernParams& params) {
    Questions questions;
    EXPECT_TRUE(qvFindChoiceQuestions(questions, page.gray, page.area, params));
    qvChoiceQuestionsDiscern(questions, page.gray);
    return questions;
}

TEST(ChoiceQuestions, AreFoundInReadingOrderInBothDirections) {
    const ChoiceArea page;
    const Questions questions = findAndRead(page, {});
    ASSERT_THAT(answersOf(questions), ElementsAre(L"B", L"AC", L"", L"ABCD", L"E", L"F", L"D", L"A", L"BC"));
    for (std::size_t i = 0; i < questions.size(); ++i)
        page.expectAt(questions[i], i);
}

TEST(ChoiceQuestions, FollowTheSettings) {
    const ChoiceArea page;
    const Questions rows = findAndRead(
        page, {.choiceOrientation = QV_CHOICE_ORIENTATION_HORIZONTAL, .choiceTextType = QV_CHOICE_TEXT_LETTERS});
    ASSERT_GE(rows.size(), 6U);
    EXPECT_EQ(rows[5].answer, L"B");
    for (const QvQuestionInfo& question : rows)
        EXPECT_EQ(question.itemPos[0].y, question.itemPos[1].y);
    const Questions columns = findAndRead(page, {.choiceOrientation = QV_CHOICE_ORIENTATION_VERTICAL});
    EXPECT_THAT(answersOf(columns), ElementsAre(L"D", L"A", L"BC"));
}

TEST(ChoiceQuestions, AFaintMarkIsUnsure) {
    ChoiceArea page;
    page.fill(page.options[2][3], 195);
    EXPECT_TRUE(findAndRead(page, {}).at(2).unsure);
}

// One question of five boxes, those of `firm` pencilled firmly and A as `aShade`, scanned in grey or by a 1-bit mode
// that keeps a pixel black below grey 160: a light mark keeps only the dots where its strokes were darkest.
QvQuestionInfo lightlyMarked(const char* firm, int aShade, QvScanKind kind) {
    DrawnPage page;
    QvQuestionInfo question;
    question.itemText = textsOf("ABCDE");
    question.locationQuality = 1;
    question.itemPos = page.boxes({{100, 100}, kOption}, kAcross, "ABCDE", firm);
    cv::Mat1b strokes(kOption - cv::Size(2, 2));
    cv::RNG grain(7);
    grain.fill(strokes, cv::RNG::UNIFORM, aShade - 60, aShade + 60);
    cv::Mat inside = page.gray(qvGrowRect(question.itemPos[0], -1));
    cv::min(inside, strokes, inside);
    if (kind == QvScanKind::Bilevel)
        cv::threshold(page.gray, page.gray, 160, 255, cv::THRESH_BINARY);
    EXPECT_TRUE(qvChoiceQuestionDiscern(question, page.gray, kind));
    return question;
}

TEST(ChoiceQuestions, AMarkFarLighterThanAFirmOneOrTheEmptyOnesIsUnsure) {
    const struct {
        const char* firm;
        int aShade;
        QvScanKind kind;
        const wchar_t* answer;  // with "?" where unsure
    } cases[] = {
        {"B", 255, QvScanKind::Bilevel, L"B"},       // A empty
        {"B", kPencil, QvScanKind::Bilevel, L"AB"},  // A as firm as B
        {"B", 180, QvScanKind::Bilevel, L"B?"},      // two thirds of A's pencil lost to the threshold
        {"B", 160, QvScanKind::Grey, L"B?"},         // on grey, a light hatch nearly half as dark as B
        {"B", 180, QvScanKind::Grey, L"B"},          // on grey, a light smear such as an erasure leaves
        {"", 204, QvScanKind::Bilevel, L"?"},        // A alone, of which the threshold kept a few dots
        {"", 208, QvScanKind::Bilevel, L"?"},        // fewer dots still
        {"", 255, QvScanKind::Bilevel, L""},         // nothing marked
    };
    for (const auto& [firm, aShade, kind, answer] : cases) {
        const QvQuestionInfo question = lightlyMarked(firm, aShade, kind);
        EXPECT_EQ(question.answer + (question.unsure ? L"?" : L""), answer)
            << firm << " firm, A at grey " << aShade << (kind == QvScanKind::Bilevel ? ", 1-bit" : ", grey");
    }
}

TEST(ChoiceQuestions, AreFoundAgainNearTheModelsPosition) {
    const ChoiceArea page;
    for (const int index : {1, 7}) {
        QvQuestionInfo question = page.modelQuestion(index, {4, -3});
        ASSERT_TRUE(qvRelocateChoiceQuestion(question, page.gray));
        page.expectAt(question, index);
        EXPECT_FALSE(question.locationDoubt);
    }
    QvQuestionInfo onBlankPaper = page.modelQuestion(0, {0, 400});
    qvRelocateChoiceQuestion(onBlankPaper, page.gray);
    EXPECT_TRUE(onBlankPaper.locationDoubt);

    QvQuestionInfo offThePage = page.modelQuestion(0, {700, 0});
    offThePage.locationDoubt = false;
    EXPECT_FALSE(qvRelocateChoiceQuestion(offThePage, page.gray));
    EXPECT_TRUE(offThePage.locationDoubt);
}

TEST(ChoiceQuestions, AreFoundInADrawnRectangleAndNumberedOn) {
    const ChoiceArea page;
    Questions questions;
    const auto add = [&](const cv::Rect& rect, QV_BLOCK_ORDER order, int count) {
        return qvAddChoiceQuestions(questions, page.gray, rect, order, count, textsOf("ABCD"),
                                    QV_QUESTION_MULTIPLE_CHOICE);
    };
    ASSERT_TRUE(add({92, 311, 110, 62}, QV_BLOCK_ORDER_ROWS, 3));
    ASSERT_TRUE(add({62, 409, 90, 66}, QV_BLOCK_ORDER_COLUMNS, 3));
    EXPECT_FALSE(add({92, 311, 110, 62}, QV_BLOCK_ORDER_ROWS, 30));
    ASSERT_THAT(answersOf(questions), ElementsAre(L"B", L"AC", L"", L"D", L"A", L"BC"));
    EXPECT_EQ(std::tie(questions[5].autoNo, questions[5].questionNo, questions[5].type),
              std::tuple(6, L"6", QV_QUESTION_MULTIPLE_CHOICE));

    // The operator's rectangle takes in the question's number.
    ASSERT_TRUE(qvLocateChoiceQuestion(questions[0], page.gray, {72, 334, 130, 17}, true));
    page.expectAt(questions[0], 1);
    EXPECT_EQ(questions[0].answer, L"AC");
}

const cv::Point kColumnTop(120, 300);
const cv::Size kBox(17, 15);
const cv::Point kNextBox(30, 0);
const cv::Point kNextRow(0, 24);

// Two areas of one column of questions, the second right under the first at the same pitch, on blank paper.
struct Column : DrawnPage {
    static constexpr int kUpper = 10;
    static constexpr int kLower = 6;
    static constexpr int kMargin = 3;  // of a drawing that fits
    std::vector<std::vector<cv::Rect>> rows;

    Column() {
        for (int row = 0; row < kUpper + kLower; ++row) {
            const cv::Point first = kColumnTop + row * kNextRow;
            text(std::to_string(row + 1) + ".", first + cv::Point(-26, 12));
            rows.push_back(boxes({first, kBox}, kNextBox, "ABCD", std::string(1, "ABCD"[row % 4])));
        }
    }

    // The rectangle that an operator draws around rows [first, first + count), its sides moved out by so many
    // pixels: left, top, right, bottom.
    cv::Rect drawn(int first, int count, cv::Vec4i out) const {
        const cv::Rect& start = rows[first].front();
        const cv::Rect& end = rows[first + count - 1].back();
        return {cv::Point(start.x - kMargin - out[0], start.y - kMargin - out[1]),
                cv::Point(end.br().x + kMargin + out[2], end.br().y + kMargin + out[3])};
    }
};

TEST(ChoiceQuestions, ADrawnRectangleFindsItsOwnRowsOrNone) {
    const Column page;
    const struct {
        const char* drawing;
        int first;
        int count;
        cv::Vec4i out;
        bool found;
    } cases[] = {
        {"fitting", 0, Column::kUpper, {}, true},
        {"far past the last row, over blank paper", Column::kUpper, Column::kLower, {0, 0, 0, 30}, true},
        {"far above the first row", 0, Column::kUpper, {0, 30, 0, 0}, true},
        {"two boxes' widths past the last option", Column::kUpper, Column::kLower, {0, 0, 35, 0}, true},
        {"through the first row", 0, Column::kUpper, {0, -9, 0, 0}, true},
        {"over the next area's first row", 0, Column::kUpper, {0, 0, 0, 24}, false},
        {"over the next area's first row, framing its own more evenly", 0, Column::kUpper, {0, 12, 0, 24}, true},
        {"over the area above's last row", Column::kUpper, Column::kLower, {0, 24, 0, 0}, false},
    };
    for (const auto& [drawing, first, count, out, found] : cases) {
        Questions questions;
        ASSERT_EQ(qvAddChoiceQuestions(questions, page.gray, page.drawn(first, count, out), QV_BLOCK_ORDER_ROWS, count,
                                       textsOf("ABCD"), QV_QUESTION_SINGLE_CHOICE),
                  found)
            << drawing;
        if (! found)
            continue;
        ASSERT_EQ(questions.size(), static_cast<std::size_t>(count)) << drawing;
        for (int i = 0; i < count; ++i) {
            const std::vector<cv::Rect>& printed = page.rows[first + i];
            for (std::size_t option = 0; option < printed.size(); ++option)
                EXPECT_TRUE(qvIsSimilarRect(questions[i].itemPos[option], printed[option], {2, 2, 2, 2}))
                    << drawing << ", question " << i + 1 << ": " << questions[i].itemPos[option] << " for "
                    << printed[option];
            EXPECT_EQ(questions[i].answer, std::wstring(1, L"ABCD"[(first + i) % 4])) << drawing;
        }
    }
}

TEST(ChoiceQuestions, AnAreaDrawnOverAnothersRowFindsNone) {
    const Column page;
    Questions questions;
    const auto add = [&](int first, int count) {
        return qvAddChoiceQuestions(questions, page.gray, page.drawn(first, count, {}), QV_BLOCK_ORDER_ROWS, count,
                                    textsOf("ABCD"), QV_QUESTION_SINGLE_CHOICE);
    };
    ASSERT_TRUE(add(0, Column::kUpper));
    EXPECT_FALSE(add(Column::kUpper - 1, Column::kLower));
    EXPECT_EQ(questions.size(), static_cast<std::size_t>(Column::kUpper));
    EXPECT_TRUE(add(Column::kUpper, Column::kLower));
}

// A box's frame beside the first column of empty ovals, as where each question of an area is drawn on its own.
struct OvalsInABox : DrawnPage {
    static constexpr int kFrameGap = 12;  // pixels of paper between the frame's line and the first ovals
    const cv::Size oval{18, 12};
    const cv::Point firstOval{150, 340};
    const cv::Point nextOption{0, 15};
    std::vector<cv::Rect> options;

    OvalsInABox() {
        frame({firstOval.x - kFrameGap - 2, firstOval.y - 30, 300, 110}, 2);
        text("20", firstOval + cv::Point(1, -6));
        for (int i = 0; i < 4; ++i) {
            const cv::Rect rect(firstOval + i * nextOption, oval);
            cv::ellipse(gray, (rect.tl() + rect.br()) / 2, rect.size() / 2, 0, 0, 360, 0, 1, cv::LINE_AA);
            if (i == 1)
                cv::ellipse(gray, (rect.tl() + rect.br()) / 2, rect.size() / 2 - cv::Size(1, 1), 0, 0, 360, kPencil,
                            cv::FILLED);
            options.push_back(rect);
        }
    }
};

TEST(ChoiceQuestions, AQuestionDrawnLooselyOverABoxsFrameFindsItsOwnOptions) {
    const OvalsInABox page;
    for (const int out : {3, 8, 13}) {
        const cv::Rect drawn = qvGrowRect(page.options.front() | page.options.back(), out);
        Questions questions;
        ASSERT_TRUE(qvAddChoiceQuestions(questions, page.gray, drawn, QV_BLOCK_ORDER_COLUMNS, 1, textsOf("ABCD"),
                                         QV_QUESTION_SINGLE_CHOICE))
            << out;
        for (std::size_t i = 0; i < page.options.size(); ++i)
            EXPECT_TRUE(qvIsSimilarRect(questions[0].itemPos[i], page.options[i], {2, 2, 2, 2}))
                << "drawn " << out << " px out: " << questions[0].itemPos[i] << " for " << page.options[i];
        EXPECT_EQ(questions[0].answer, L"B") << out;
    }
}

}  // namespace
