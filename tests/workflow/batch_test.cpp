#include "workflow/batch.h"

#include "foundation/log.h"
#include "foundation/time.h"
#include "support/captured_log.h"
#include "workflow/batch_folders.h"
#include "workflow/check_papers.h"
#include "workflow/run_fixture.h"
#include "workflow/standard_paper.h"
#include "workflow/upload.h"

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::SizeIs;

namespace {

class Batch : public RunFixture {
protected:
    void SetUp() override { ASSERT_TRUE(start()); }

    // Its content is its path.
    std::wstring file(const std::wstring& path) {
        writeImage(path, lwWstringToUtf8(path));
        return path;
    }

    static std::vector<std::wstring> names() {
        std::vector<std::wstring> found;
        for (unsigned index = 0; index < qvWorkTask.itemCount(); ++index)
            found.push_back(lwFileName(qvWorkTask.item(index).imagePath));
        return found;
    }

    static void moveAllToPending() {
        for (unsigned index = 0; index < qvWorkTask.itemCount(); ++index)
            qvMoveItemToFolder(index, qvWorkTask.pendingFolder);
    }
};

}  // namespace

TEST_F(Batch, AFolderGivesItsImagesOnce) {
    for (const wchar_t* name : {L"a.JPG", L"b.Tiff", L"c.gif", L"jpg", L"sub/d.png"})
        file(input + name);
    qvAddPaperFolder(input);
    qvAddPaperFolder(input);
    EXPECT_THAT(window.takeMessages(), IsEmpty());
    EXPECT_THAT(names(), ElementsAre(L"a.JPG", L"b.Tiff"));
    EXPECT_EQ(window.scanCount, 2U);
    EXPECT_EQ(window.loadPath, input);
    EXPECT_EQ(lwDirName(qvGetLogFile()), config.paperFolder + L"临时任务/");
    EXPECT_THAT(readLogFile(qvGetLogFile()), HasSubstr(L"]选择题最少选项：2，最多选项：10\r\n"));
}

TEST_F(Batch, AnEarlierBatchIsReopenedButNotForItsUploadedSheets) {
    const std::wstring earlier = config.paperFolder + L"有痕/";
    qvAddPaperFolder(lwDirName(file(earlier + L"已上传/1.jpg")));
    EXPECT_THAT(window.takeMessages(), ElementsAre(L"该文件夹里面的试卷已上传，请勿重复上传！"));
    EXPECT_THAT(names(), IsEmpty());

    qvAddPaperFolder(lwDirName(file(earlier + L"待处理/2.jpg")));
    qvRenameTaskFolder();
    EXPECT_EQ(qvWorkTask.taskFolder, earlier);
    EXPECT_THAT(names(), ElementsAre(L"2.jpg"));
}

TEST_F(Batch, ImagesOfOneNameNeverReplaceEachOtherAndTheOperatorsOwnStay) {
    const std::vector sources{file(input + L"a/001.jpg"), file(input + L"b/001.jpg"),
                              file(config.scanFolder + L"001.jpg")};
    qvAddPapers(sources, input, false);
    moveAllToPending();
    EXPECT_THAT(names(), ElementsAre(L"001.jpg", L"001_2.jpg", L"001_3.jpg"));
    for (unsigned index = 0; index < sources.size(); ++index) {
        EXPECT_EQ(lwReadFile(qvWorkTask.item(index).imagePath), lwWstringToUtf8(sources[index]));
        EXPECT_EQ(lwPathExists(sources[index]), index < 2);
    }
}

TEST_F(Batch, ItemsAndLogFollowTheFolderToItsName) {
    qvAddPapers({file(input + L"1.jpg"), file(input + L"2.jpg")}, input, false);
    moveAllToPending();
    std::tm start{.tm_sec = 9, .tm_min = 7, .tm_hour = 8, .tm_mday = 5, .tm_mon = 2, .tm_year = 124, .tm_isdst = -1};
    qvWorkTask.startTimeMs = std::mktime(&start) * 1000;
    qvExamInfo.set(examOf(kExamCode, QV_MARKING_MODE_TRACELESS));
    qvRenameTaskFolder();

    const std::wstring folder = config.paperFolder + L"无痕2024年03月05日08时07分09秒_数2/";
    EXPECT_THAT(imagesIn(L"待处理"), ElementsAre(folder + L"待处理/1.jpg", qvWorkTask.item(1).imagePath));
    EXPECT_EQ(lwDirName(qvGetLogFile()), folder);
    EXPECT_THAT(readLogFile(qvGetLogFile()), HasSubstr(L"版本号：3.0.9.7sd"));
}

TEST_F(Batch, ClearingSetsScansAsideAndLeavesLoadedImages) {
    const std::wstring loaded = file(config.scanFolder + L"loaded.jpg");
    qvAddPapers({loaded}, config.scanFolder, false);
    qvAddScannedPaper(file(config.scanFolder + L"scan.jpg"));
    qvClearTask();
    EXPECT_THAT(names(), IsEmpty());
    EXPECT_THAT(qvListImages(config.scanFolder), ElementsAre(loaded));
    EXPECT_THAT(faults(), IsEmpty());
    shutDown();
    EXPECT_FALSE(lwPathExists(config.paperFolder + L"临时任务"));
}

TEST_F(Batch, ShutDownKeepsATemporaryFolderThatHoldsSheets) {
    qvAddPapers({file(config.scanFolder + L"only copy.jpg")}, config.scanFolder, false);
    moveAllToPending();
    shutDown();
    EXPECT_THAT(imagesIn(L"临时任务/待处理"), SizeIs(1));
}

TEST_F(Batch, RequestsInTheWrongStepAreOnlyLogged) {
    qvAddPapers({file(input + L"1.jpg")}, input, false);
    const struct {
        QV_WORK_STEP step;
        std::function<void()> request;
        const wchar_t* line;
    } cases[] = {
        {QV_WORK_STEP_EDIT_QUESTIONS, qvNewTask, L"异常：非上传完成状态尝试进入添加试卷状态"},
        {QV_WORK_STEP_ADD_PAPERS, qvReAddFailedPapers, L"异常：非上传完成状态尝试进入添加试卷状态"},
        {QV_WORK_STEP_EDIT_QUESTIONS, qvStopUpload, L"异常：非上传状态尝试停止上传"},
        {QV_WORK_STEP_SELECT_EXAM, qvStartCheck, L"异常：非添加试卷状态尝试进入核对状态"},
        {QV_WORK_STEP_ADD_PAPERS, [] { qvPostStartUpload(false); }, L"异常：1状态尝试进入上传状态"},
        {QV_WORK_STEP_SELECT_EXAM, [] { qvAddPapers({L"/2.jpg"}, L"/", true); }, L"异常：3状态尝试添加试卷"},
    };
    for (const auto& [step, request, line] : cases) {
        const CapturedLog log;
        qvWorkStep = step;
        request();
        EXPECT_THAT(log.text(), HasSubstr(line));
        EXPECT_EQ(qvWorkStep, step);
        EXPECT_THAT(statesOf(&QvWorkTaskItem::ocrState), ElementsAre(QV_TASK_STATE_WAITING));
    }
}
