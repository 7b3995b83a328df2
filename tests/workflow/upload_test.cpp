// Whole batches that go well, in each way of tying sheets to examinations.
#include "workflow/upload.h"

#include "foundation/format.h"
#include "foundation/log.h"
#include "foundation/time.h"
#include "platform/digest.h"
#include "workflow/batch.h"
#include "workflow/run_fixture.h"
#include "workflow/standard_paper.h"

using testing::Contains;
using testing::ElementsAre;
using testing::EndsWith;
using testing::IsEmpty;
using testing::SizeIs;

namespace {

struct Workers {
    int ocr;
    int upload;
};

class Batches : public RunFixture, public testing::WithParamInterface<Workers> {
protected:
    Batches() {
        config.ocrThreads = GetParam().ocr;
        config.uploadThreads = GetParam().upload;
    }

    std::vector<std::string> examsNamedBy(Call call) const {
        std::vector<std::string> codes;
        for (const ReceivedCall& received : service.received(call))
            codes.push_back(received.field("examineNo"));
        std::ranges::sort(codes);
        return codes;
    }
};

using Upload = RunFixture;

sheets::Design codedDesign(const std::wstring& qrText) {
    sheets::Design design = smallDesign();
    design.qrText = qrText;
    return design;
}

sheets::Design formDesign(const std::wstring& formId, int strips) {
    return {.printedNumber = {},
            .qrText = formId,
            .identity = sheets::Identity::ClassSeatAcross,
            .sections = {{sheets::Kind::ErrorStrips, strips}}};
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(With, Batches, testing::Values(Workers{8, 1}, Workers{1, 8}), [](const auto& each) {
    return qvFormatString("%dAnd%dWorkers", each.param.ocr, each.param.upload);
});

TEST_P(Batches, TwoClassesWithTheSameFileNamesAndAModelPaperFoundOnASheet) {
    service.addExam(examOf(kExamCode));
    truths = writeSheets(input + L"1/", smallDesign(), 3);
    std::ranges::move(writeSheets(input + L"2/", smallDesign(), 3), std::back_inserter(truths));
    writeBlankSheet(input + L"2/blank.png");
    ASSERT_TRUE(start());
    qvAddPaperFolder(input + L"1/");
    ASSERT_TRUE(check(input + L"2/") && upload());

    EXPECT_THAT(window.steps, ElementsAre(0, 0, 1, 5, 6, 7, 8));
    EXPECT_EQ(window.finish, (Counts{6, 1, 1}));
    EXPECT_EQ(window.progress.ocrOk + window.progress.uploadOk, 12);
    EXPECT_EQ(readingsAtService(), readingsOf(truths));
    EXPECT_TRUE(service.holdsModelPaper(kExamCode));
    EXPECT_EQ(service.count(Call::UploadStart), 1U);
    EXPECT_EQ(qvWorkTask.item(6).uploadState, QV_TASK_STATE_RECOGNITION_ERROR);
    EXPECT_THAT(imagesIn(L"待处理"), ElementsAre(EndsWith(L"_数7/待处理/blank.png")));
    EXPECT_THAT(faults(), IsEmpty());

    const LwCalendarTime begun = lwLocalTime(qvWorkTask.startTimeMs);
    const std::string prefix = qvFormatString("%04d%02d/S0001/yh/2026001/00-1A-2B-3C-4D-5E/", begun.year, begun.month);
    const std::string digest = lwHex(lwSha256(lwReadFile(input + L"1/001.jpg").value())).substr(0, 12);
    const std::string logName = lwWstringToUtf8(lwFileName(qvGetLogFile()));
    shutDown();
    EXPECT_THAT(bucket.keys(), SizeIs(8));
    for (const std::string& name : {"001_" + digest + ".jpg", std::string("StandardAnswer.jpg"), logName})
        EXPECT_THAT(bucket.keys(), Contains(prefix + name));
}

TEST_P(Batches, AModelPaperFromTheServiceAndUnrecognisedSheetsForItsStaff) {
    config.uploadUnrecognised = true;
    service.addExam(examOf(kExamCode, QV_MARKING_MODE_TRACELESS));
    sheets::Design design = smallDesign();
    design.sections.back().kind = sheets::Kind::Written;
    truths = writeSheets(input, design, 3);
    service.storeModelPaper(kExamCode, truths[0]);
    writeBlankSheet(input + L"000.png");
    writeImage(input + L"torn.jpg", "\xFF\xD8 cut short");
    ASSERT_TRUE(start() && check(input) && upload());

    EXPECT_EQ(window.finish, (Counts{5, 0, 2}));
    EXPECT_EQ(readingsAtService(), readingsOf(truths));
    EXPECT_EQ(service.count(Call::SetModel), 0U);
    EXPECT_EQ(service.received().back().call, Call::UploadFinish);
    EXPECT_THAT(service.unrecognisedSets(), ElementsAre(testing::Field(&UnrecognisedSet::count, 2)));
    EXPECT_THAT(imagesIn(L"异常卷"), SizeIs(2));
    EXPECT_THAT(faults(), IsEmpty());
}

TEST_P(Batches, EachSheetGoesToTheExaminationThatItsCodeNames) {
    config.uploadUnrecognised = true;
    for (const wchar_t* code : {L"100", L"200", L"300"})
        service.addExam(examOf(code));
    truths = writeSheets(input + L"a", codedDesign(L"EXAM100"), 2);
    service.storeModelPaper(L"100", truths.back());
    std::ranges::move(writeSheets(input + L"b", codedDesign(L"EXAM200"), 3), std::back_inserter(truths));
    service.addAnswerCard(L"200", L"77", truths.back());
    writeSheets(input + L"c", codedDesign(L"EXAM300"), 1);  // has no model paper
    writeSheets(input + L"d", codedDesign(L"EXAM400"), 1);  // does not exist
    writeSheets(input + L"e", smallDesign(), 1);
    ASSERT_TRUE(start() && check(input) && waitForFinish());

    EXPECT_EQ(qvExamMatchMode, QV_EXAM_MATCH_PER_PAPER);
    EXPECT_THAT(statesOf(&QvWorkTaskItem::ocrState), ElementsAre(1, 1, 1, 1, 1, 22, 22, 12));
    EXPECT_EQ(window.finish, (Counts{5, 3, 3}));
    EXPECT_EQ(readingsAtService(), readingsOf(truths));
    EXPECT_THAT(examsNamedBy(Call::Sheet), ElementsAre("100", "100", "200", "200", "200"));
    EXPECT_THAT(examsNamedBy(Call::UploadStart), ElementsAre("100", "200"));
    EXPECT_EQ(service.count(Call::Exam), 4U) << "one lookup for each number";
    EXPECT_EQ(service.count(Call::SetModel), 1U) << "the answer card's first sheet";
    EXPECT_EQ(qvWorkTask.item(4).paperInfo.examName, L"考试200");
    EXPECT_THAT(faults(), IsEmpty());
}

TEST_P(Batches, HomeworkFormsNeedTheRightNumberOfStrips) {
    service.addForm(L"A10", L"导学稿", 3);
    service.addForm(L"20", L"教辅", 2);
    writeSheets(input + L"a", formDesign(L"A10", 3), 2);
    writeSheets(input + L"b", formDesign(L"20", 2), 1);
    writeSheets(input + L"c", formDesign(L"20", 3), 1);
    writeSheets(input + L"d", formDesign(L"30", 3), 1);
    writeBlankSheet(input + L"e.jpg");
    ASSERT_TRUE(start() && check(input) && waitForFinish());

    EXPECT_EQ(qvExamMatchMode, QV_EXAM_MATCH_ERROR_REGISTRY);
    EXPECT_THAT(statesOf(&QvWorkTaskItem::ocrState), ElementsAre(1, 1, 1, 1, 1, 12));
    EXPECT_THAT(statesOf(&QvWorkTaskItem::uploadState), ElementsAre(1, 1, 1, 18, 22, 25));
    EXPECT_EQ(service.count(Call::FormSheet), 3U);
    EXPECT_EQ(service.count(Call::FormFinish), 2U);
    EXPECT_THAT(faults(), IsEmpty());
}

TEST_P(Batches, SheetsScannedDuringTheRunJoinIt) {
    ASSERT_TRUE(checkSheets(1));
    std::ranges::move(writeSheets(config.scanFolder, smallDesign(), 2), std::back_inserter(truths));
    Gate gate(service, Call::Sheet);
    ASSERT_TRUE(window.request([] { qvPostStartUpload(false); }));
    qvAddScannedPaper(config.scanFolder + L"001.jpg");
    qvAddScannedPaper(config.scanFolder + L"002.jpg");
    gate.open();
    ASSERT_TRUE(waitForFinish());

    EXPECT_EQ(readingsAtService(), readingsOf(truths));
    EXPECT_THAT(imagesIn(L"已上传"), testing::Each(testing::HasSubstr(L"_数3/")));
    EXPECT_THAT(faults(), IsEmpty());
    const std::string logName = lwWstringToUtf8(lwFileName(qvGetLogFile()));
    shutDown();
    EXPECT_THAT(bucket.keys(), Contains(EndsWith(logName))) << "the log has moved with the folder";
}

TEST_F(Upload, SheetsGoOneAtATimeWithTheOperatorsCorrections) {
    ASSERT_TRUE(checkSheets(2));
    const auto uploadShown = [&] { return window.request([] { qvPostUploadSinglePaper(qvExamInfo.get()); }); };
    service.refuse(Call::Sheet, 7, L"忙", 1);
    ASSERT_TRUE(uploadShown());
    EXPECT_THAT(window.takeMessages(), ElementsAre(L"上传试卷信息失败，服务端错误，错误码:7, 忙"));
    EXPECT_THAT(imagesIn(L"已上传"), IsEmpty());

    truths[0].questions[0].answer = L"ABCD";
    qvStandardPaper.with([](QvPaperInfo& paper) { paper.questions[0].answer = L"ABCD"; });
    ASSERT_TRUE(uploadShown());
    EXPECT_EQ(qvWorkTask.currentIndex, 1);
    const size_t notices = service.count(Call::UploadStart);
    ASSERT_TRUE(uploadShown());

    EXPECT_EQ(window.step, QV_WORK_STEP_UPLOAD_FINISHED);
    EXPECT_EQ(window.finish, (Counts{2, 0, 0}));
    EXPECT_EQ(readingsAtService(), readingsOf(truths));
    EXPECT_EQ(service.count(Call::SetModel), 1U);
    EXPECT_EQ(service.count(Call::UploadStart), notices);
    EXPECT_THAT(faults(), IsEmpty());
}

TEST_F(Upload, AnExaminationMarkedOnAnotherPlatformTakesOnlyTheModelPaper) {
    service.addExam({.examCode = kExamCode, .markingMode = QV_MARKING_MODE_TRACELESS, .platformType = 1});
    ASSERT_TRUE(checkSheets(2) && upload());
    EXPECT_EQ(window.finish, (Counts{1, 0, 0}));
    EXPECT_TRUE(service.holdsModelPaper(kExamCode));
    EXPECT_THAT(imagesIn(L"待处理"), SizeIs(2));
}

TEST_F(Upload, OfflineABatchGoesThroughWithoutARequest) {
    config.serviceUrl.clear();
    config.offlineDebug = true;
    ASSERT_TRUE(checkSheets(2) && upload());
    EXPECT_EQ(window.title, L"演示学校(离线调试)");
    EXPECT_EQ(window.finish, (Counts{2, 0, 0}));
    shutDown();
    EXPECT_THAT(bucket.keys(), IsEmpty());
    EXPECT_THAT(faults(), IsEmpty());
}
