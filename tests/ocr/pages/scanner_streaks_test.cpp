#include "ocr/pages/scanner_streaks.h"

#include <gtest/gtest.h>

#include "ocr/questions/choice_question.h"
#include "support/drawn_page.h"

namespace {

const cv::Rect kFirstOption(100, 100, 18, 19);
const cv::Point kAcross(30, 0);
constexpr int kPencilBeside = 100;
constexpr uchar kStreakLevel = 20;

// A question of five options, read where a streak two pixels wide runs down through its option B, wiped as the
// readers see the page; the streak's darker side tells what it may hide.
TEST(ScannerStreaks, AnAnswerIsDoubtedWhereWhatAStreakHidesWouldChangeIt) {
    const struct {
        const char* name;
        const char* filled;
        int pencilled;    // pixels of B's left part pencilled over, the streak running along its edge
        int streakFirst;  // from B's left edge
        const wchar_t* read;
        bool doubted;
    } cases[] = {
        // Read on what is left of it, the pencil covers too little of the box to count; as far again under the
        // streak, it is a mark.
        {"a mark that the streak runs along", "C", 8, 8, L"C", true},
        // The box's edge beside the streak is print, which says nothing of a mark under it.
        {"an empty box whose edge the streak runs along", "", 0, 2, L"", false},
        {"a whole mark that the streak crosses", "BC", 0, 8, L"BC", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DrawnPage form;
        form.boxes(kFirstOption, kAcross, "ABCDE", "");
        DrawnPage page;
        const std::vector<cv::Rect> options = page.boxes(kFirstOption, kAcross, "ABCDE", c.filled);
        const cv::Rect b = options[1];
        if (c.pencilled > 0)
            page.fill({b.x + 1, b.y + 1, c.pencilled - 1, b.height - 2}, kPencilBeside);
        const LwcvStreak streak{true, 0, b.x + c.streakFirst, b.x + c.streakFirst + 1};
        page.gray.colRange(streak.first, streak.last + 1).setTo(kStreakLevel);
        const std::vector<QvPageStreak> streaks{{cv::Rect({}, page.gray.size()), streak, form.gray}};
        cv::Mat gray = page.gray.clone();
        qvWipeStreaks(gray, streaks);
        cv::Mat hidden = page.gray.clone();
        qvWipeStreaks(hidden, streaks, LwcvStreakFill::Darker);

        std::vector<QvQuestionInfo> questions(1);
        QvQuestionInfo& question = questions.front();
        question.type = QV_QUESTION_MULTIPLE_CHOICE;
        question.itemPos = options;
        question.itemText = textsOf("ABCDE");
        question.locationQuality = 1;
        ASSERT_TRUE(qvChoiceQuestionDiscern(question, gray));
        EXPECT_EQ(question.answer, c.read);
        ASSERT_FALSE(question.unsure);
        qvDoubtChoicesUnderStreaks(questions, gray, hidden, QvScanKind::Grey);
        EXPECT_EQ(question.unsure, c.doubted);
        EXPECT_EQ(question.answer, c.read) << "a doubt changes no answer";
    }
}

}  // namespace
