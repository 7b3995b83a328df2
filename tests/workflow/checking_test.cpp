// From "next" to a model paper: the checking pass, the examination list and the framing of pages.
#include "workflow/batch.h"
#include "workflow/calibration.h"
#include "workflow/exam_lookup.h"
#include "workflow/exam_selection.h"
#include "workflow/page_framing.h"
#include "workflow/run_fixture.h"
#include "workflow/shown_paper.h"
#include "workflow/standard_paper.h"
#include "workflow/upload.h"

using testing::ElementsAre;
using testing::EndsWith;
using testing::Field;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::SizeIs;
using testing::StartsWith;

namespace {

class Checking : public RunFixture {
protected:
    [[nodiscard]] bool select(const std::wstring& code) {
        return window.request([&] { qvPostSelectExam(code); });
    }

    [[nodiscard]] bool frame(const cv::RotatedRect& page) {
        return window.request([&] { qvPostAddPageBox(window.offer.image, page); });
    }

    [[nodiscard]] bool frameAgainFrom(unsigned index) {
        qvSetWorkStep(QV_WORK_STEP_CALIBRATE_PAGES);
        return window.request([&] { qvPostShowNextPaper({}, index); });
    }

    // The names of the files that count as uploaded afterwards.
    std::vector<std::wstring> uploadShownSheet() {
        EXPECT_TRUE(window.request([] { qvPostUploadSinglePaper(qvExamInfo.get()); }));
        std::vector<std::wstring> names;
        for (const std::wstring& path : imagesIn(L"已上传"))
            names.push_back(lwFileName(path));
        return names;
    }

    static std::wstring shownPupil() { return qvStudentIdText(qvStandardPaper.get().studentId); }

    // Sheets whose pages are found but whose required paper number is missing, checked and their examination chosen.
    [[nodiscard]] bool checkSheetsWithoutPaperNumber(int count) {
        config.discern.checkPaperId = QV_CHECK_REQUIRE_TEXT;
        sheets::Design design = smallDesign();
        design.printedNumber.clear();
        service.addExam(examOf(kExamCode));
        truths = writeSheets(input, design, count);
        return start() && check(input) && select(kExamCode);
    }
};

}  // namespace

TEST_F(Checking, GivesUpAfterFiveSheetsAndListsTheExaminations) {
    for (int number = 0; number < 16; ++number)
        service.addExam(
            {.examCode = std::to_wstring(2026001 + number), .gradeName = L"八年级", .subjectName = L"数学"});
    for (const wchar_t* name : {L"0000.png", L"0001.png", L"0002.png", L"0003.png"})
        writeBlankSheet(input + name);
    writeImage(input + L"0004.jpg", "not an image");
    writeSheets(input, smallDesign(), 1);
    ASSERT_TRUE(start() && check(input));

    EXPECT_EQ(window.step, QV_WORK_STEP_SELECT_EXAM);
    EXPECT_EQ(service.count(Call::Exam), 0U);
    EXPECT_THAT(window.exams, SizeIs(15));
    EXPECT_EQ(window.examPageCount, 2);
    ASSERT_THAT(window.grades,
                ElementsAre(Field(&QvGradeInfo::gradeName, L"所有年级"), Field(&QvGradeInfo::gradeName, L"八年级")));
    for (const size_t grade : {1, 0}) {
        EXPECT_FALSE(window.request([&] { qvPostUpdateSubjectList(window.grades[grade]); }))
            << "it leaves the wait box alone";
        EXPECT_THAT(window.subjects, SizeIs(grade + 1));
    }
    EXPECT_EQ(service.count(Call::Subjects), 1U);

    window.waitTexts.clear();
    ASSERT_TRUE(window.request([] { qvPostUpdateExamList({}, {}, {}, 2, false); }));
    EXPECT_THAT(window.waitTexts, ElementsAre(L"正在查询年级列表...", L"正在查询考试列表..."));
    EXPECT_EQ(service.count(Call::Grades), 1U) << "the grades are asked for only when wanted";
    EXPECT_THAT(window.exams, SizeIs(1));

    service.fail(Call::Grades, Fault::Drop);
    service.fail(Call::ExamList, Fault::Html);
    ASSERT_TRUE(window.request([] { qvPostUpdateExamList({}, {}, {}, 1, true); }));
    EXPECT_THAT(window.takeMessages(),
                ElementsAre(StartsWith(L"获取年级信息失败，"), StartsWith(L"获取考试列表失败，")));
    EXPECT_THAT(window.exams, IsEmpty());
}

TEST_F(Checking, AnExaminationThatIsNotTheSchoolsToUploadIsRefused) {
    sheets::Design design = smallDesign();
    design.qrText = L"EXAM100";
    truths = writeSheets(input, design, 1);
    service.addExam({.examCode = L"100", .schoolUpload = 0});
    service.storeModelPaper(L"100", truths[0]);
    service.addExam({.examCode = L"200", .regionMode = QV_REGION_MODE_UNIFIED});
    ASSERT_TRUE(start() && check(input));
    EXPECT_THAT(window.takeMessages(), ElementsAre(EndsWith(L"也可能是考试试卷贴了二维码干扰识别，请选择考试编号")));
    EXPECT_EQ(qvExamMatchMode, QV_EXAM_MATCH_SELECTED) << "or the sheets would follow their codes after all";

    ASSERT_TRUE(select(L"100") && select(L"200") && select(L"300") && select(L""));
    EXPECT_THAT(
        window.takeMessages(),
        ElementsAre(L"该试卷为区域统一上传，学校不可以上传", L"该考试为区域统一考试，并且尚未设置标准答案，请稍后重试",
                    HasSubstr(L"考试不存在"), qvTaskStateText(QV_TASK_STATE_PAPER_NUMBER_UNREAD)));
    EXPECT_EQ(window.step, QV_WORK_STEP_SELECT_EXAM);

    service.storeModelPaper(L"200", truths[0]);
    ASSERT_TRUE(select(L"200"));
    EXPECT_EQ(window.step, QV_WORK_STEP_EDIT_QUESTIONS);
}

TEST_F(Checking, ASheetWhoseCodeLeadsNowhereAndWhosePagesAreNotFoundIsToldAsSuch) {
    sheets::Design design = smallDesign();
    design.qrText = L"EXAM999";
    design.locatingMarks = false;
    writeSheets(input, design, 1);
    ASSERT_TRUE(start() && check(input));
    EXPECT_THAT(window.takeMessages(), ElementsAre(qvTaskStateText(QV_TASK_STATE_PAGE_NOT_FOUND) +
                                                   L"。\r\n也可能是考试试卷贴了二维码干扰识别，请选择考试编号"));
    EXPECT_EQ(service.count(Call::Exam), 1U) << "the code was looked up, and refused";
}

TEST_F(Checking, PagingShowsEachSheetAndWrapsRound) {
    writeBlankSheet(input + L"003.png");
    ASSERT_TRUE(checkSheets(2));
    const struct {
        unsigned asked;
        int shown;
        std::vector<std::wstring> messages;
    } cases[] = {
        {1, 1, {}},
        {2, 2, {qvTaskStateText(QV_TASK_STATE_PAGE_NOT_FOUND) + L"，请注意检查！"}},
        {3, 0, {L"已回到第一张"}},
    };
    for (const auto& each : cases) {
        ASSERT_TRUE(window.request([&] { qvPostRecognisePaper(each.asked); }));
        EXPECT_EQ(window.takeMessages(), each.messages);
        EXPECT_EQ(qvWorkTask.currentIndex, each.shown);
        const bool recognised = each.shown < 2;
        EXPECT_EQ(shownPupil(), recognised ? qvStudentIdText(truths[each.shown].studentId) : L"");
        EXPECT_EQ(qvStandardPaper.get().questions.empty(), ! recognised);
    }
}

TEST_F(Checking, PagingGoesOnAfterTheSheetsThatTheFirstPassTried) {
    ASSERT_TRUE(checkSheetsWithoutPaperNumber(3));

    EXPECT_EQ(window.step, QV_WORK_STEP_EDIT_QUESTIONS);
    EXPECT_THAT(window.takeMessages(), ElementsAre(EndsWith(L"请注意检查！")));
    EXPECT_EQ(qvWorkTask.shownIndex, 0U) << "the first failure is the one shown";
    EXPECT_EQ(qvWorkTask.currentIndex, 2) << "the next sheet asked for is one not tried yet";
}

TEST_F(Checking, CorrectingTheExaminationKeepsTheShownSheet) {
    service.addExam(examOf(L"same mode"));
    service.addExam(examOf(L"other mode", QV_MARKING_MODE_TRACELESS));
    ASSERT_TRUE(checkSheets(2) && window.request([] { qvPostRecognisePaper(1); }));
    qvStandardPaper.with([](QvPaperInfo& paper) { paper.questions.resize(1); });

    ASSERT_TRUE(select(L"same mode"));
    EXPECT_THAT(qvStandardPaper.get().questions, SizeIs(1));
    ASSERT_TRUE(select(L"other mode"));
    EXPECT_GE(qvStandardPaper.get().questions.size(), 5U);
    EXPECT_EQ(shownPupil(), qvStudentIdText(truths[1].studentId));
}

TEST_F(Checking, FramingThatIsGivenUpLeavesTheShownSheetItsOwnFile) {
    ASSERT_TRUE(checkSheets(2) && window.request([] { qvPostRecognisePaper(1); }));
    ASSERT_TRUE(frameAgainFrom(0) && select(kExamCode));
    EXPECT_THAT(uploadShownSheet(), ElementsAre(L"002.jpg"));
    EXPECT_EQ(readingsAtService(), readingsOf({truths[1]}));
}

TEST_F(Checking, ASheetThatCannotBeOfferedDoesNotPassForTheFramedOne) {
    writeImage(input + L"002.jpg.png", "not an image");
    ASSERT_TRUE(checkSheets(2) && frameAgainFrom(1));
    ASSERT_TRUE(window.request([] { qvPostShowNextPaper({}, 2); }));
    ASSERT_THAT(window.takeMessages(), ElementsAre(EndsWith(L"无法读取或者格式不支持！")));
    ASSERT_TRUE(frame(truths[1].pages.at(0).position));
    ASSERT_EQ(window.step, QV_WORK_STEP_EDIT_QUESTIONS);
    EXPECT_THAT(uploadShownSheet(), ElementsAre(L"002.jpg"));
}

TEST_F(Checking, ASheetThatFailsAfterItsPagesWereFoundCanStillBeUploaded) {
    ASSERT_TRUE(checkSheetsWithoutPaperNumber(1));
    ASSERT_THAT(window.takeMessages(), ElementsAre(EndsWith(L"请注意检查！")));
    qvStandardPaper.with([&](QvPaperInfo& paper) { paper.questions = truths[0].questions; });
    EXPECT_THAT(uploadShownSheet(), ElementsAre(L"001.jpg"));
}

TEST_F(Checking, AModelPaperFramedByHandServesThisBatchAndTheNext) {
    sheets::Design design = smallDesign();
    design.format = sheets::Format::A4BothSides;
    design.sections.push_back({sheets::Kind::Written, 5});
    design.locatingMarks = false;
    service.addExam(examOf(kExamCode));
    truths = writeSheets(input, design, 2);
    ASSERT_TRUE(start() && check(input) && select(kExamCode));
    ASSERT_EQ(window.step, QV_WORK_STEP_CALIBRATE_PAGES);

    const cv::RotatedRect front = truths[0].pages.at(0).position;
    ASSERT_TRUE(frame({front.center, {400, 530}, 0}) && frame({{-2000, -2000}, front.size, 0}));
    EXPECT_THAT(window.takeMessages(), ElementsAre(L"框选位置太小，请检查", L"页面特征太少，无法识别！"));
    ASSERT_TRUE(frame(front));
    EXPECT_EQ(window.step, QV_WORK_STEP_CALIBRATE_PAGES);
    EXPECT_GT(window.offer.frame.center.y, window.offer.image.rows / 2) << "the back is suggested next";
    ASSERT_TRUE(frame(truths[0].pages.at(1).position));
    ASSERT_EQ(window.step, QV_WORK_STEP_EDIT_QUESTIONS);
    // On framed pages it is the operator who draws the questions.
    qvStandardPaper.with([&](QvPaperInfo& paper) { paper.questions = truths[0].questions; });
    ASSERT_TRUE(upload());
    EXPECT_EQ(readingsAtService(), readingsOf(truths));

    // Now the pages come from the bucket.
    qvNewTask();
    truths.push_back(writeSheets(input + L"late/", design, 1).at(0));
    ASSERT_TRUE(check(input + L"late/") && select(kExamCode));
    ASSERT_EQ(window.step, QV_WORK_STEP_EDIT_QUESTIONS);
    ASSERT_TRUE(upload());
    EXPECT_EQ(readingsAtService(), readingsOf(truths));
    EXPECT_EQ(service.count(Call::SetModel), 1U);
    EXPECT_THAT(faults(), IsEmpty());
}

TEST_F(Checking, AModelPaperWhosePagesCannotBeHadSaysWhy) {
    ASSERT_TRUE(start());
    writeBlankSheet(input + L"blank.jpg");
    const struct {
        std::string url;
        size_t downloads;
        const wchar_t* message;
    } cases[] = {
        {service.serveFile("a", "") + "missing", 3, L"下载标准试卷图片失败，请稍后重试，或联系管理员，"},
        {service.serveFile("text", "no image"), 1, L"标准试卷图片无法载入，请联系管理员！"},
        {service.serveFile("blank", lwReadFile(input + L"blank.jpg").value()), 1,
         L"标准试卷图片特征点不足，请联系管理员！"},
    };
    for (const auto& [url, downloads, expected] : cases) {
        const size_t before = service.count(Call::File);
        QvPaperInfo paper{.locateMethod = QV_LOCATE_BY_MATCHING, .pageUrls = {url}};
        std::wstring message;
        EXPECT_FALSE(qvDownloadStandardImages(paper, message));
        EXPECT_THAT(message, StartsWith(expected));
        EXPECT_EQ(service.count(Call::File) - before, downloads);
        EXPECT_THAT(paper.modelPages.pageGrayImgs, IsEmpty());
    }
}

TEST(PageFraming, AFrameTellsTheResolutionAndWhetherAnotherPageFits) {
    for (const auto& [height, dpi] : {std::pair{530.F, 50}, {800.F, 100}, {1325.F, 100}, {2290.F, 200}})
        EXPECT_EQ(qvFrameDpi({{}, {500, height}, 0}), dpi) << height;
    EXPECT_TRUE(qvFramesCoverScan({{{}, {700, 1000}, 0}}, {1000, 1000}));
    EXPECT_FALSE(qvFramesCoverScan({{{}, {600, 1000}, 0}}, {1000, 1000}));
}
