// A batch goes up while a fifth of all replies fail, stall or break off, and the operator retries until it is done.
#include <atomic>

#include "e2e/soak_run.h"
#include "workflow/apply_config.h"
#include "workflow/upload.h"

namespace {

constexpr double kFailingShare = 0.2;
constexpr int kMaxRounds = 60;  // about a third of the sheets are left after each
constexpr std::chrono::minutes kRoundLimit(20);

class FlakyNetwork : public SoakRun {
protected:
    ~FlakyNetwork() override { shutDown(); }

    void spoilNetwork() {
        QvConfig impatient = qvConfig.get();
        impatient.timeout = impatient.oss.speedTime = 1;
        ASSERT_TRUE(qvApplyConfig(impatient));
        service.setFaultPlan(counted(failAtRandom(kFailingShare, 1)));
        bucket.setFaultPlan(counted(failAtRandom(kFailingShare, 2)));
    }

    // False when the upload did not start, or left sheets behind.
    bool uploadsEverything(bool retry) {
        window.finish = {};
        const size_t stepsBefore = window.steps.size();
        EXPECT_TRUE(window.request([retry] { qvPostStartUpload(retry); }));
        if (window.steps.size() > stepsBefore) {
            EXPECT_TRUE(window.runUntil([&] { return window.step == QV_WORK_STEP_UPLOAD_FINISHED; }, kRoundLimit));
        }
        messages = window.takeMessages();
        return window.finish.uploadFailed == 0;
    }

    std::vector<std::wstring> messages;
    const std::shared_ptr<std::atomic<int>> spoiltReplies = std::make_shared<std::atomic<int>>();

private:
    FaultPlan counted(const FaultPlan& plan) const {
        return [plan, spoilt = spoiltReplies](const HttpRequest& request) {
            const Fault fault = plan(request);
            *spoilt += fault != Fault::None ? 1 : 0;
            return fault;
        };
    }
};

TEST_F(FlakyNetwork, EverySheetArrivesWithItsOwnImage) {
    config.ocrThreads = 4;
    config.uploadThreads = soakSize(8, 32);
    addSheets(input, soakSize(12, 2000));
    ASSERT_TRUE(start() && check(input));
    spoilNetwork();
    int rounds = 1;
    for (; ! uploadsEverything(rounds > 1); ++rounds)
        ASSERT_LT(rounds, kMaxRounds) << testing::PrintToString(messages);

    expectEverySheetDelivered();
    EXPECT_EQ(imagesIn(L"已上传").size(), sheetCount());
    EXPECT_GT(service.count(Call::LegacyModel), 0U);
    EXPECT_GT(*spoiltReplies, 0);
    std::cout << sheetCount() << " sheets, " << *spoiltReplies << " replies spoilt, " << rounds << " rounds\n";
}

}  // namespace
