#include <gtest/gtest.h>

#include "foundation/format.h"
#include "workflow/editing/question_areas.h"
#include "workflow/editing/question_values.h"

namespace {

constexpr QV_QUESTION_TYPE kSingle = QV_QUESTION_SINGLE_CHOICE;
constexpr QV_QUESTION_TYPE kMultiple = QV_QUESTION_MULTIPLE_CHOICE;
constexpr QV_QUESTION_TYPE kSubjective = QV_QUESTION_SUBJECTIVE;

// Each rectangle is known by its x, which is the code of a letter.
QvPaperInfo samplePaper() {
    QvPaperInfo paper;
    const std::pair<QV_QUESTION_TYPE, std::string> questions[] = {
        {kSingle, "a"}, {kSubjective, "b"}, {kSubjective, "cde"}, {kSingle, "f"}, {QV_QUESTION_SCORE_BOX, "g"}};
    for (const auto& [type, rects] : questions) {
        QvQuestionInfo& question = paper.questions.emplace_back();
        question.type = type;
        question.autoNo = static_cast<int>(paper.questions.size());
        question.questionNo = std::to_wstring(10 + question.autoNo);
        for (const char letter : rects)
            question.pos.emplace_back(letter, 0, 10, 10);
    }
    return paper;
}

// "ordinal:number" and the rectangles, for each question.
std::wstring outline(const QvPaperInfo& paper) {
    std::wstring text;
    for (const QvQuestionInfo& question : paper.questions) {
        text += qvFormatWstring(L"%s%d:%s", text.empty() ? L"" : L" ", question.autoNo, question.questionNo);
        for (const cv::Rect& rect : question.pos)
            text += static_cast<wchar_t>(rect.x);
    }
    return text;
}

const std::wstring kUnchanged = L"1:11a 2:12b 3:13cde 4:14f 5:15g";

TEST(QuestionAreas, ANewNumberRenamesSplitsMergesOrIsRefused) {
    const struct {
        QvQuestionPosition edited;
        std::wstring text, expected;
        bool refused = false;
    } cases[] = {
        {{0, 0}, L"07.0", L"1:7a 2:12b 3:13cde 4:14f 5:15g"},
        {{1, 0}, L"20-22", L"1:11a 2:20-22b 3:13cde 4:14f 5:15g"},
        {{2, 1}, L"13.0", kUnchanged},
        {{2, 1}, L"20", L"1:11a 2:12b 3:13ce 4:14f 5:15g 6:20d"},
        {{2, 0}, L"12", L"1:11a 2:12bc 3:13de 4:14f 5:15g"},
        {{1, 0}, L"13", L"1:11a 2:13cdeb 3:14f 4:15g"},
        {{0, 0}, L"12", kUnchanged, true},
        {{1, 0}, L"15", kUnchanged, true},
    };
    for (const auto& [edited, text, expected, refused] : cases) {
        QvPaperInfo paper = samplePaper();
        const cv::Rect rect = paper.questions[edited.questionIndex].pos[edited.posIndex];
        const QvNumberChange change = qvChangeQuestionNumber(paper, edited, text);
        EXPECT_EQ(outline(paper), expected);
        EXPECT_EQ(change.refusal, refused ? L"题号“" + text + L"”已存在，且无法合并，请重新输入！" : L"");
        EXPECT_EQ(paper.questions.at(change.position.questionIndex).pos.at(change.position.posIndex), rect) << text;
    }
}

TEST(QuestionAreas, AQuestionGoesWithItsLastRectangle) {
    const std::pair<QvQuestionPosition, std::wstring> cases[] = {{{1, 0}, L"1:11a 2:13cde 3:14f 4:15g"},
                                                                 {{2, 1}, L"1:11a 2:12b 3:13ce 4:14f 5:15g"},
                                                                 {{1, 1}, kUnchanged},
                                                                 {{5, 0}, kUnchanged}};
    for (const auto& [position, expected] : cases) {
        QvPaperInfo paper = samplePaper();
        EXPECT_EQ(qvDeletePosition(paper, position).has_value(), expected != kUnchanged);
        EXPECT_EQ(outline(paper), expected);
    }
}

TEST(QuestionValues, AnswerTypeAndScoresStayConsistent) {
    using State = std::tuple<QV_QUESTION_TYPE, std::wstring, double, double>;
    const struct {
        QV_QUESTION_TYPE type;
        void (*edit)(QvQuestionInfo&, const std::wstring&);
        std::wstring text;
        State expected;
    } cases[] = {
        {kSingle, qvEditAnswer, L"d b,Aa1", {kMultiple, L"ABD", 4, 3}},
        {kMultiple, qvEditAnswer, L"c", {kSingle, L"C", 4, 3}},
        {kMultiple, qvEditAnswer, L"？", {kMultiple, L"", 4, 3}},
        {QV_QUESTION_RIGHT_WRONG, qvEditAnswer, L"t", {QV_QUESTION_RIGHT_WRONG, L"T", 4, 3}},
        {kMultiple, qvEditType, L"单选题", {kSingle, L"A", 4, 3}},
        {kSingle, qvEditType, L"多选题", {kMultiple, L"AB", 4, 3}},
        {kMultiple, qvEditType, L"", {kMultiple, L"AB", 4, 3}},
        {kMultiple, qvEditFullScore, L"2.5分", {kMultiple, L"AB", 2.5, 2.5}},
        {kMultiple, qvEditFullScore, L"nan", {kMultiple, L"AB", 0, 0}},
        {kMultiple, qvEditHalfPoint, L"5", {kMultiple, L"AB", 5, 5}},
        {kMultiple, qvEditHalfPoint, L"1", {kMultiple, L"AB", 4, 1}},
    };
    for (const auto& [type, edit, text, expected] : cases) {
        QvQuestionInfo question;
        std::tie(question.type, question.answer, question.fullScore, question.halfPoint) = State(type, L"AB", 4, 3);
        edit(question, text);
        EXPECT_EQ(State(question.type, question.answer, question.fullScore, question.halfPoint), expected) << text;
    }
}

TEST(QuestionValues, ABulkEditGoesByOrdinalAndKind) {
    QvPaperInfo paper = samplePaper();
    qvSetQuestionScores(paper, 3, 5, kSubjective, 8);
    qvSetQuestionScores(paper, 2, 4, kMultiple, 2);
    std::vector<std::pair<int, double>> found;
    for (const QvQuestionInfo& question : paper.questions)
        found.emplace_back(question.type, question.fullScore);
    EXPECT_EQ(found, (decltype(found){{0, 0}, {2, 0}, {2, 8}, {1, 2}, {3, 8}}));
}

TEST(QuestionValues, OnlyTheTeachersSheetGivesTheAnswerKey) {
    for (const auto& [number, kept] : {std::pair(L"9999", true), {L"9998", false}}) {
        QvPaperInfo paper = samplePaper();
        paper.studentId.type = QV_STUDENT_ID_NUMBER;
        paper.studentId.number.number = number;
        paper.questions[0].answer = L"B";
        paper.questions[0].fullScore = 2;
        qvKeepOnlyTeacherAnswers(paper);
        EXPECT_EQ(paper.questions[0].answer, kept ? L"B" : L"");
        EXPECT_EQ(paper.questions[0].fullScore, kept ? 2 : 0);
    }
}

}  // namespace
