// The program is killed again and again in mid-run, and each time the operator adds what is left. The sheets start in
// the scan folder, so they exist nowhere else.
#include <cmath>
#include <list>
#include <random>
#include <set>

#include "e2e/soak_run.h"
#include "foundation/paths.h"
#include "platform/encoding.h"
#include "support/child_process.h"
#include "support/wait_until.h"

namespace {

constexpr int kNewSheetsPerRun = 8;
// A run makes about half a dozen calls before its first sheet, and then one for each sheet.
constexpr int kMaxCallsBeforeKill = 20;
constexpr double kMaxDelayMicroseconds = 50'000;

class KilledProcess : public SoakRun {
protected:
    void SetUp() override {
        ASSERT_TRUE(config.save() && lwCreateDirectories(config.paperFolder));
        variables_.emplace_back("KARVO_SERVICE_URL", service.url());
        for (const auto& [name, value] : bucket.environment())
            variables_.emplace_back(name, value);
        service.onCall([calls = calls_](const ReceivedCall&) { ++*calls; });
    }

    ChildProcess launch() const {
        std::set<std::string> pending;
        for (const std::wstring& image : imagesIn(L"待处理"))
            pending.insert(lwNativePath(lwDirName(image)));
        std::vector<std::string> arguments{lwNativePath(qvGetModuleFolder() + L"headless_upload")};
        arguments.insert(arguments.end(), pending.begin(), pending.end());
        arguments.push_back(lwNativePath(config.scanFolder));
        return ChildProcess(arguments);
    }

    // The moment goes by the run's progress, so that it falls in every phase however fast the machine is. Files are
    // moved right after a call, so short delays are the likeliest.
    int runAndKill() {
        const int moment = *calls_ + std::uniform_int_distribution(1, kMaxCallsBeforeKill)(random_);
        ChildProcess child = launch();
        EXPECT_TRUE(waitUntil([&] { return *calls_ >= moment || child.hasEnded(); }));
        const double delay = std::pow(kMaxDelayMicroseconds, std::uniform_real_distribution()(random_));
        std::this_thread::sleep_for(std::chrono::duration<double, std::micro>(delay));
        return child.kill();
    }

private:
    std::list<ScopedEnv> variables_;
    std::shared_ptr<std::atomic<int>> calls_ = std::make_shared<std::atomic<int>>();
    std::mt19937 random_{1};
};

TEST_F(KilledProcess, LosesAndDamagesNoImage) {
    const int wanted = soakSize(3, 50);
    addSheets(config.scanFolder, kNewSheetsPerRun);
    for (int kills = 0; kills < wanted; addSheets(config.scanFolder, kNewSheetsPerRun)) {
        const int status = runAndKill();
        ASSERT_THAT(status, testing::AnyOf(0, SIGKILL));
        ASSERT_THAT(faults(), testing::IsEmpty()) << "after " << kills << " kills";
        kills += status == SIGKILL ? 1 : 0;
    }
    ChildProcess last = launch();
    EXPECT_TRUE(waitUntil([&] { return last.hasEnded(); }));
    ASSERT_EQ(last.kill(), 0);

    expectEverySheetDelivered();
    EXPECT_EQ(imagesIn(L"已上传").size(), sheetCount());
    std::cout << sheetCount() << " sheets, " << wanted << " kills, " << service.count(Call::Sheet) - sheetCount()
              << " sheets sent again\n";
}

}  // namespace
