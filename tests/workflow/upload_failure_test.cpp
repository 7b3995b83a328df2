// Batches that are refused, stopped, cut short or let down by network and disk. None may lose a sheet.
#include <thread>

#include "foundation/log.h"
#include "support/captured_log.h"
#include "support/wait_until.h"
#include "workflow/batch.h"
#include "workflow/run_fixture.h"
#include "workflow/upload.h"

using testing::Each;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;
using testing::StartsWith;

namespace {

class UploadFailure : public RunFixture {
protected:
    [[nodiscard]] bool startUpload() {
        return window.request([] { qvPostStartUpload(false); });
    }

    [[nodiscard]] bool firstSheetArrives() {
        return window.runUntil([&] { return service.count(Call::Sheet) > 0; });
    }

    void expectAllUploaded() {
        EXPECT_EQ(readingsAtService(), readingsOf(truths));
        EXPECT_THAT(imagesIn(L"已上传"), SizeIs(truths.size()));
        EXPECT_THAT(faults(), IsEmpty());
    }
};

// Nothing can be written below a file, whoever runs the test.
void block(const std::wstring& folder) {
    lwDeleteDirectory(folder);
    ASSERT_TRUE(lwWriteFile(lwWithoutTrailingSlash(folder), ""));
}

}  // namespace

TEST_F(UploadFailure, AStartThatFailsSaysWhyAndCanBeRepeated) {
    ASSERT_TRUE(checkSheets(2));
    const struct {
        std::function<void()> sabotage;
        const wchar_t* message;
    } cases[] = {
        {[&] { block(config.scanFolder); }, L"保存标准试卷图片失败，请检查磁盘空间或权限，或者联系管理员！"},
        {[&] { bucket.setFaultPlan(failNext(3, Fault::Refuse)); }, L"上传标准试卷图片失败，"},
        {[&] { service.fail(Call::SetModel, Fault::Html, 3); }, L"上传标准试卷信息失败，"},
        {[&] { service.refuse(Call::UploadStart, 9, L"已结束", 1); }, L"通知服务端开始上传发生错误，"},
    };
    for (const auto& [sabotage, message] : cases) {
        sabotage();
        ASSERT_TRUE(startUpload());
        EXPECT_THAT(window.takeMessages(), ElementsAre(StartsWith(message)));
        EXPECT_EQ(window.step, QV_WORK_STEP_EDIT_QUESTIONS);
        if (! lwIsDirectory(config.scanFolder))
            lwDeleteFile(lwWithoutTrailingSlash(config.scanFolder));
    }
    service.fail(Call::UploadStart, Fault::Html, 2);
    ASSERT_TRUE(upload());
    expectAllUploaded();
}

TEST_F(UploadFailure, AModelPaperThatHalfArrivedIsCompleted) {
    ASSERT_TRUE(checkSheets(1));
    service.fail(Call::SetModel, Fault::DropReply, 1);
    service.fail(Call::LegacyModel, Fault::Drop, 1);
    ASSERT_TRUE(upload()) << testing::PrintToString(window.takeMessages());
    EXPECT_EQ(service.count(Call::LegacyModel), 1U);
    expectAllUploaded();
}

TEST_F(UploadFailure, ABatchWhoseFoldersCouldNotBeMadeGetsThemAtItsStart) {
    block(config.paperFolder);
    ASSERT_TRUE(checkSheets(1));
    lwDeleteFile(lwWithoutTrailingSlash(config.paperFolder));
    ASSERT_TRUE(upload());
    expectAllUploaded();
}

TEST_F(UploadFailure, ARetryUploadsWhatFailedUnderTheSameKeys) {
    config.ocrThreads = config.uploadThreads = 1;
    ASSERT_TRUE(checkSheets(4));
    bucket.setFaultPlan([](const HttpRequest& put) {
        return put.path.find("/001_") == std::string::npos ? Fault::None : Fault::Refuse;
    });
    service.fail(Call::Sheet, Fault::DropReply, 1);
    ASSERT_TRUE(upload());
    EXPECT_THAT(statesOf(&QvWorkTaskItem::uploadState), ElementsAre(26, 27, 1, 1));
    EXPECT_EQ(window.finish, (Counts{2, 2, 0}));
    EXPECT_THAT(faults(), IsEmpty());

    const std::wstring firstLog = qvGetLogFile();
    bucket.setFaultPlan({});
    ASSERT_TRUE(upload(true));
    EXPECT_EQ(window.finish, (Counts{2, 0, 0}));
    EXPECT_NE(qvGetLogFile(), firstLog);
    expectAllUploaded();
}

TEST_F(UploadFailure, SheetsCancelledByAStopCanBeAddedAgain) {
    config.ocrThreads = config.uploadThreads = 1;
    ASSERT_TRUE(checkSheets(5));
    Gate gate(service, Call::Sheet);
    ASSERT_TRUE(startUpload() && firstSheetArrives());
    qvStopUpload();
    gate.open();
    ASSERT_TRUE(waitForFinish());
    EXPECT_THAT(statesOf(&QvWorkTaskItem::uploadState), ElementsAre(1, 3, 3, 3, 3));
    std::vector<std::wstring> leftOver;
    lwListFiles(leftOver, config.tempFolder, L"00*");
    EXPECT_THAT(leftOver, IsEmpty());

    qvReAddFailedPapers();
    EXPECT_EQ(qvWorkTask.itemCount(), 4U);
    ASSERT_TRUE(check(input + L"nothing more/") && upload());
    expectAllUploaded();
}

TEST_F(UploadFailure, ARunCutShortByClosingIsTakenUpFromItsPendingFolder) {
    config.uploadThreads = 1;
    ASSERT_TRUE(checkSheets(5));
    Gate gate(service, Call::Sheet);
    ASSERT_TRUE(startUpload() && firstSheetArrives());
    const std::wstring pending = qvWorkTask.read(&QvWorkTask::pendingFolder);
    {
        const std::jthread opener([&, log = qvGetLogFile()] {
            EXPECT_TRUE(waitUntil([&] { return readLogFile(log).find(L"已取消上传") != std::wstring::npos; }));
            gate.open();
        });
        shutDown();
    }
    EXPECT_THAT(imagesIn(L"待处理"), SizeIs(4));
    EXPECT_THAT(faults(), IsEmpty());

    ASSERT_TRUE(start() && check(pending) && upload());
    expectAllUploaded();
}

TEST_F(UploadFailure, ADiskThatFailsDuringTheRunLosesNothing) {
    ASSERT_TRUE(checkSheets(2));
    service.onCall([&](const ReceivedCall& received) {
        if (received.call == Call::UploadStart)
            block(config.tempFolder);
    });
    ASSERT_TRUE(upload());
    EXPECT_THAT(statesOf(&QvWorkTaskItem::ocrState), Each(QV_TASK_STATE_FILE_UNWRITABLE));
    EXPECT_THAT(imagesIn(L"待处理"), SizeIs(2));
    EXPECT_THAT(faults(), IsEmpty());
}

TEST_F(UploadFailure, FailedClosingNoticesAreShownAndTheRunStillEnds) {
    config.uploadUnrecognised = true;
    service.addExam(examOf(kExamCode, QV_MARKING_MODE_TRACELESS));
    writeBlankSheet(input + L"blank.jpg");
    ASSERT_TRUE(checkSheets(1));
    service.refuse(Call::Unrecognised, 1, L"忙");
    service.fail(Call::UploadFinish, Fault::Html);
    ASSERT_TRUE(upload());
    EXPECT_THAT(window.takeMessages(), ElementsAre(StartsWith(L"通知运维处理异常卷出错，请重新上传或者联系管理员，"),
                                                   StartsWith(L"通知服务端发生错误，请重新上传或者联系管理员，")));
    EXPECT_FALSE(window.networkOk);
}

TEST_F(UploadFailure, AnExaminationIsOpenedEvenIfItsFirstSheetFails) {
    config.ocrThreads = config.uploadThreads = 1;
    sheets::Design design = smallDesign();
    design.qrText = L"EXAM100";
    service.addExam(examOf(L"100"));
    service.storeModelPaper(L"100", writeSheets(input, design, 2).at(0));
    bucket.setFaultPlan(failNext(1, Fault::Refuse));
    ASSERT_TRUE(start() && check(input) && waitForFinish());
    EXPECT_THAT(statesOf(&QvWorkTaskItem::uploadState), ElementsAre(26, 1));
    EXPECT_EQ(service.count(Call::UploadStart), 1U);
}

TEST_F(UploadFailure, RetriesGetEverySheetThroughAnUnreliableNetwork) {
    config.ocrThreads = config.uploadThreads = 8;
    ASSERT_TRUE(checkSheets(10));
    // Not at random, so that the retries are bounded: two of every three transfers of sheets fail.
    const auto turn = std::make_shared<std::atomic<int>>();
    service.setFaultPlan([turn](const HttpRequest& request) {
        constexpr Fault kTurns[] = {Fault::None, Fault::Drop, Fault::DropReply};
        return callOf(request) == Call::Sheet ? kTurns[++*turn % 3] : Fault::None;
    });
    ASSERT_TRUE(upload());
    while (window.finish.uploadFailed > 0) {
        ASSERT_THAT(faults(), IsEmpty());
        ASSERT_LE(*turn, 30);
        ASSERT_TRUE(upload(true));
    }
    expectAllUploaded();
}
