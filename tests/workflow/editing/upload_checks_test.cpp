#include "workflow/editing/upload_checks.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using enum QvUploadVerdict;

// Nine complete choice questions and a sure identity.
QvPaperInfo soundPaper() {
    QvPaperInfo paper;
    paper.studentId.type = QV_STUDENT_ID_QR_CODE;
    paper.studentId.code.text = L"20240117";
    for (int number = 1; number <= 9; ++number) {
        paper.questions.push_back({.pos = {{100, 40 * number, 200, 30}},
                                   .answer = L"A",
                                   .autoNo = number,
                                   .questionNo = std::to_wstring(number),
                                   .fullScore = 2});
    }
    return paper;
}

struct Case {
    std::vector<int> numbers;
    std::function<void(QvQuestionInfo&)> change;
    QvUploadVerdict verdict;
    std::wstring message;

    QvPaperInfo paper() const {
        QvPaperInfo changed = soundPaper();
        for (const int number : numbers)
            change(changed.questions[number - 1]);
        return changed;
    }
};

TEST(UploadChecks, AnOwnPaperNamesWhatWasLeftOut) {
    const Case cases[] = {
        {{}, {}, Go, L""},
        {{1, 2, 3, 4, 5, 6, 7},
         [](auto& q) { q.answer.clear(); },
         Confirm,
         L"第1题，第2题，第3题，第4题，第5题等 共7题未设置答案\r\n确认需要上传吗？"},
        {{2, 4, 9},
         [](auto& q) { q.fullScore = 0; },
         Confirm,
         L"第2题，第4题，第9题 共3题未设置分数\r\n确认需要上传吗？"},
        {{3}, [](auto& q) { q = {.type = QV_QUESTION_SUBJECTIVE, .questionNo = L"3", .fullScore = 5}; }, Go, L""},
        // Sorted to the end before it is named.
        {{1},
         [](auto& q) { q = {.questionNo = L"10"}; },
         Confirm,
         L"第9题 共1题未设置答案\r\n第9题 共1题未设置分数\r\n确认需要上传吗？"},
    };
    for (const Case& test : cases) {
        QvPaperInfo paper = test.paper();
        const QvUploadCheck check = qvCheckOwnPaper(paper, QV_MARKING_MODE_TRACELESS);
        EXPECT_EQ(check.message, test.message);
        EXPECT_EQ(check.verdict, test.verdict) << test.message;

        paper.studentId = {};
        EXPECT_EQ(qvCheckOwnPaper(paper, QV_MARKING_MODE_TRACED).message,
                  L"学生身份信息识别有疑问\r\n确认需要上传吗？");
    }
}

TEST(UploadChecks, APaperMustAgreeWithTheServices) {
    const Case cases[] = {
        {{1}, [](auto& q) { q.pos[0] += cv::Point(25, 0); }, Go, L""},
        {{1}, [](auto& q) { q.questionNo = L"77"; }, Go, L""},
        {{2},
         [](auto& q) { q.pos[0] += cv::Point(20, 20); },
         Confirm,
         L"第2题 共1个题目位置相差较大，确认需要上传吗？"},
        {{1, 2, 3, 4, 5, 6},
         [](auto& q) { q.pos[0].height += 26; },
         Confirm,
         L"第1题，第2题，第3题，第4题，第5题等 共6个题目位置相差较大，确认需要上传吗？"},
        {{3}, [](auto& q) { q.pos.emplace_back(); }, Refuse, L"第3题位置数量不符 共1个错误"},
        {{1, 2, 3, 4, 5, 6},
         [](auto& q) { q.type = QV_QUESTION_SUBJECTIVE; },
         Refuse,
         L"第1题类型不符，第2题类型不符，第3题类型不符，第4题类型不符等 共6个错误"},
    };
    for (const Case& test : cases) {
        QvPaperInfo paper = test.paper();
        std::ranges::reverse(paper.questions);
        const QvUploadCheck check = qvCheckAgainstServicePaper(paper, soundPaper());
        EXPECT_EQ(check.message, test.message);
        EXPECT_EQ(check.verdict, test.verdict) << test.message;
        EXPECT_EQ(paper.questions.front().questionNo, L"1");

        paper.questions.pop_back();
        EXPECT_EQ(qvCheckAgainstServicePaper(paper, soundPaper()).message, L"题目数量与服务端记录不符！");
    }
}

}  // namespace
