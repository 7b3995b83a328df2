// A school's own paper, without a number or locating marks: from the examination list to what the service receives.

#include <gmock/gmock.h>

#include "foundation/format.h"
#include "foundation/text.h"
#include "ocr/grids/rects.h"
#include "ui/editor/editor_fixture.h"

namespace {

using sheets::Kind;

constexpr int kHandSlack = 5;  // pixels by which a rectangle is drawn too wide

class OwnPaperRoad : public EditorFixture {
protected:
    const sheets::Design design{.format = sheets::Format::A4BothSides,
                                .printedNumber = L"",
                                .sections = {{Kind::ChoiceRows, 5}, {Kind::Written, 5}},
                                .locatingMarks = false,
                                .heavyFrames = false};

    std::wstring addSheet(const sheets::Answers& answers, const sheets::Scanner& scanner) {
        const sheets::Sheet sheet = sheets::make(design, answers, scanner);
        if (truth_.pages.empty())
            truth_ = sheet.truth;
        return folder.write(L"class/" + answers.identity + L".jpg", {sheet.jpeg.begin(), sheet.jpeg.end()});
    }

    void addExams() {
        for (int number = 1; number <= 20; ++number) {
            service.addExam({.examCode = std::to_wstring(100 + number),
                             .examName = L"单元测验",
                             .gradeName = number <= 18 ? L"七年级" : L"八年级",
                             .subjectName = number == 20 ? L"物理" : L"数学",
                             .markingMode = QV_MARKING_MODE_TRACELESS});
        }
    }

    void chooseExam() {
        auto& list = dynamic_cast<LwGridCtl&>(*window->bind("ExamList")->findChild<QAbstractScrollArea*>());
        EXPECT_EQ(list.rowCount(), 1 + 15);
        click("ExamPageNextButton");
        ASSERT_TRUE(reaches(QvPage::ExamList));
        EXPECT_EQ(list.rowCount(), 1 + 5);

        auto* subjects = window->bind<QComboBox>("ExamListSubjectCombo");
        const std::size_t asked = service.count(Call::Subjects);
        subjects->clear();
        choose(*window->bind<QComboBox>("ExamListGradeCombo"), "八年级");
        ASSERT_TRUE(runUntil([&] { return service.count(Call::Subjects) > asked && subjects->count() > 0; }));
        choose(*subjects, "数学");
        click("ExamListQueryButton");
        ASSERT_TRUE(reaches(QvPage::ExamList));
        ASSERT_EQ(columnOf(list, 1), L"119");
        click(*list.viewport(), list.cellRect(1, 2).center());
        click("ExamListAffirmButton");
    }

    // Pulls two corners of the suggested frame onto those of the page. Both scans are upright and of 100 dpi.
    void framePage(std::size_t page) {
        ASSERT_TRUE(reaches(QvPage::Position));
        EXPECT_THAT(qvToQt(text("PageTipsLabel")).toStdString(), testing::HasSubstr(page == 0 ? "正面" : "反面"));
        ASSERT_EQ(pageView().rotatedRect().angle, 0);
        click("PageOriginalSizeButton");
        const auto upright = [](const cv::RotatedRect& frame) {
            return cv::Rect(frame.center - cv::Point2f(frame.size) / 2, frame.size);
        };
        const cv::Rect wanted = upright(truth_.pages.at(page).position);
        drag(pageView(), upright(pageView().rotatedRect()).tl(), wanted.tl());
        drag(pageView(), upright(pageView().rotatedRect()).br(), wanted.br());
        ASSERT_TRUE(qvIsSimilarRect(upright(pageView().rotatedRect()), wanted, {1, 1, 1, 1}));
        click("PageAffirmButton");
    }

    // From the generator's joined image to the editor's, whose pages are as large as they were framed.
    cv::Rect onSheet(const cv::Rect& first, const cv::Rect& last) const {
        const cv::Rect rect = first | last;
        const cv::Rect page = editor().paperInfo.pagePos.at(rect.x / sheets::kPageWidth);
        const auto map = [&](cv::Point point) {
            return page.tl() + cv::Point(point.x % sheets::kPageWidth * page.width / sheets::kPageWidth,
                                         point.y * page.height / sheets::kPageHeight);
        };
        return qvGrowRect({map(rect.tl()), map(rect.br())}, kHandSlack);
    }

    cv::Rect answerArea(std::size_t question) const {
        const cv::Rect& rect = truth_.questions.at(question).pos[0];
        return qvGrowRect(onSheet(rect, rect), -4 * kHandSlack);
    }

    void drawPaper() {
        const auto& digits = truth_.studentId.number.itemPos;
        click("NetBoxSelectStudentOption");
        draw(onSheet(digits.front().front(), digits.back().back()), {});
        click("NetBoxSelectChoiceOption");
        draw(onSheet(truth_.questions[0].itemPos.front(), truth_.questions[4].itemPos.back()),
             {{"orientation", "横向"}});
        ASSERT_EQ(boxText(), L"");
        click("NetBoxSelectSubjectiveOption");
        const cv::Rect kept = answerArea(9);
        draw(answerArea(5));
        draw(kept - cv::Point(0, 10));
        drag(sheetView(), centreOf(kept), centreOf(kept) + cv::Point(0, 10));
        deleteAt(centreOf(answerArea(5)));
    }

    void enterAnswerKey() {
        for (int row = 1; const char* answer : {"a", "b", "c", "d", "db"})
            edit(editor().choiceGrid, row++, 2, answer);
        type("NetChoiceQuestionBegEdit", "1");
        type("NetChoiceQuestionBackEdit", "4");
        type("NetChoiceQuestionScoreEdit", "2");
        click("NetChoiceQuestionBulkEditingButton");
        edit(editor().choiceGrid, 5, 3, "4");
        edit(editor().choiceGrid, 5, 5, "1.5");
        edit(editor().subjectiveGrid, 1, 1, "6-8");
        edit(editor().subjectiveGrid, 1, 2, "20");
    }

    std::vector<std::string> receivedKey() const {
        std::vector<std::string> lines;
        const Json::Value model = service.received(Call::SetModel).at(0).jsonBody();
        for (const Json::Value& question : model["questionInfo"]) {
            lines.push_back(qvFormatString("%s type %d %s %g/%g", question["no"].asString(), question["type"].asInt(),
                                           question["answer"].asString(), question["score"].asDouble(),
                                           question["halfPoint"].asDouble()));
        }
        return lines;
    }

    cv::Rect receivedArea(int question) const {
        const Json::Value pos = service.received(Call::SetModel).at(0).jsonBody()["questionInfo"][question]["pos"][0];
        return {pos["x"].asInt(), pos["y"].asInt(), pos["width"].asInt(), pos["height"].asInt()};
    }

    std::vector<std::string> receivedSheets() const {
        std::vector<std::string> lines;
        for (const ReceivedCall& sheet : service.sheets()) {
            std::string& line = lines.emplace_back(sheet.field("examineNo") + " " + sheet.field("examNo"));
            for (const Json::Value& question : sheet.json("data"))
                line += " " + question["no"].asString() + question["answer"].asString();
        }
        return lines;
    }

private:
    QvPaperInfo truth_;  // of the first sheet
};

TEST_F(OwnPaperRoad, IsFramedDrawnKeyedAndUploaded) {
    addExams();
    addSheet({L"20260001", false, {L"A", L"B", L"C", L"D", L"BD"}}, {});
    addSheet({L"20260002", false, {L"D", L"", L"A", L"A", L"ABC"}}, {.skew = 1.5, .shift = {8, -6}});
    startProgram();
    loadFolderOf(addSheet({L"20260003", false, {L"C", L"C", L"B", L"D", L"A"}}, {.quarterTurns = 2}));
    click("ScanOrLoadNextButton");
    ASSERT_TRUE(reaches(QvPage::ExamList));
    ASSERT_NO_FATAL_FAILURE(chooseExam());
    ASSERT_NO_FATAL_FAILURE(framePage(0));
    ASSERT_NO_FATAL_FAILURE(framePage(1));

    ASSERT_TRUE(reaches(QvPage::Editor));
    ASSERT_EQ(boxText(), L"");
    ASSERT_NO_FATAL_FAILURE(drawPaper());
    const cv::Rect lastArea = answerArea(9);
    EXPECT_EQ(text("NetStudentInfoLabel"), L"学生信息：20260001");
    enterAnswerKey();
    EXPECT_EQ(text("NetQuestionTotalPointsLabel"), L"32分");
    click("NetStartUploadButton");
    ASSERT_TRUE(reaches(QvPage::Finish));

    EXPECT_THAT(receivedKey(), testing::ElementsAre("1 type 0 A 2/0", "2 type 0 B 2/0", "3 type 0 C 2/0",
                                                    "4 type 0 D 2/0", "5 type 1 BD 4/1.5", "6-8 type 3  20/0"));
    EXPECT_EQ(receivedArea(5), lastArea);
    EXPECT_GT(lastArea.x, sheets::kPageWidth / 2);
    EXPECT_THAT(receivedSheets(),
                testing::UnorderedElementsAre("119 20260001 1A 2B 3C 4D 5BD 6-8", "119 20260002 1D 2 3A 4A 5ABC 6-8",
                                              "119 20260003 1C 2C 3B 4D 5A 6-8"));
}

}  // namespace
