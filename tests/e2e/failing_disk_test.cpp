// The disk that holds the program's folders fails. Some sheets were scanned onto it, others are loaded from elsewhere.
#include "e2e/failing_disk.h"

#include <future>

#include "e2e/soak_run.h"
#include "workflow/batch.h"
#include "workflow/upload.h"
#include "workflow/work_task.h"

namespace {

using Kind = FailingDisk::Kind;

class DiskFailure : public SoakRun, public testing::WithParamInterface<Kind> {
protected:
    void SetUp() override {
        disk = FailingDisk::at(root / L"disk/", GetParam());
        if (! disk)
            GTEST_SKIP() << "mounting needs a privilege, which `unshare -r` gives";
        config.scanFolder = root / L"disk/scans/";
        config.paperFolder = root / L"disk/papers/";
        config.tempFolder = qvTempFolderOf(config.scanFolder);
        addSheets(config.scanFolder, soakSize(2, 20));
        addSheets(input, soakSize(2, 20));
        ASSERT_TRUE(start());
    }

    void TearDown() override { shutDown(); }

    [[nodiscard]] bool checkBothFolders() {
        qvAddPaperFolder(config.scanFolder);
        return check(input);
    }

    [[nodiscard]] bool startUpload() {
        return window.request([] { qvPostStartUpload(false); });
    }

    void expectRecovery() {
        ASSERT_TRUE(disk->setFailing(false) && upload(true));
        expectEverySheetDelivered();
        EXPECT_EQ(imagesIn(L"已上传").size(), sheetCount());
    }

    std::unique_ptr<FailingDisk> disk;
};

TEST_P(DiskFailure, BeforeTheBatchRefusesTheUpload) {
    ASSERT_TRUE(disk->setFailing(true) && checkBothFolders() && startUpload());
    EXPECT_THAT(window.takeMessages(),
                testing::ElementsAre(L"保存标准试卷图片失败，请检查磁盘空间或权限，或者联系管理员！"));
    expectRecovery();
}

TEST_P(DiskFailure, DuringTheRunShowsOnEverySheet) {
    // The listener's thread does not see the mount, so it only holds the run while this one breaks the disk.
    std::promise<void> broken;
    service.onCall([done = broken.get_future().share()](const ReceivedCall& received) {
        if (received.call == Call::UploadStart)
            done.wait();
    });
    ASSERT_TRUE(checkBothFolders());
    qvPostStartUpload(false);
    ASSERT_TRUE(window.runUntil([&] { return service.count(Call::UploadStart) > 0; }) && disk->setFailing(true));
    broken.set_value();

    ASSERT_TRUE(waitForFinish());
    for (unsigned index = 0; index < sheetCount(); ++index)
        EXPECT_EQ(qvTaskStateText(qvWorkTask.item(index).ocrState), L"文件无法写入");
    EXPECT_THAT(service.sheets(), testing::IsEmpty());
    expectRecovery();
}

constexpr std::array kKindNames{"SizeLimit", "Full", "ReadOnly"};

INSTANTIATE_TEST_SUITE_P(Disks, DiskFailure, testing::Values(Kind::SizeLimit, Kind::Full, Kind::ReadOnly),
                         [](const auto& kind) { return kKindNames.at(kind.index); });

}  // namespace
