#include "workflow/application.h"

#include "foundation/time.h"
#include "service/server_connector_pool.h"
#include "workflow/apply_config.h"
#include "workflow/run_fixture.h"

using testing::ElementsAre;
using testing::IsEmpty;
using testing::StartsWith;

using Application = RunFixture;

TEST_F(Application, StartUpFetchesTheSchoolAndSavesIt) {
    ASSERT_TRUE(start());
    EXPECT_EQ(window.title, kStandInSchoolName);
    EXPECT_TRUE(window.networkOk);
    EXPECT_THAT(window.takeMessages(), IsEmpty());
    EXPECT_TRUE(lwPathExists(config.tempFolder + L"log.txt"));
    QvConfig saved;
    saved.load();
    EXPECT_EQ(saved.schoolName, kStandInSchoolName);

    shutDown();
    EXPECT_FALSE(lwPathExists(config.tempFolder));
}

TEST_F(Application, WithoutItsSchoolTheProgramCloses) {
    service.fail(Call::School, Fault::Drop);
    EXPECT_FALSE(start());
    EXPECT_FALSE(window.networkOk);
    ASSERT_EQ(window.boxes.size(), 1U);
    EXPECT_THAT(window.boxes.front().message, StartsWith(L"获取学校信息失败，请检查网络连接，或联系管理员。网络错误"));
    window.answer(QVMB_RESULT_CLOSE);
    EXPECT_TRUE(window.closed);
    EXPECT_FALSE(lwPathExists(qvUserIniPath()));
}

TEST_F(Application, AClockThatIsAMinuteOffIsCorrected) {
    constexpr int64_t kMonthMs = 30LL * 24 * 3600 * 1000;
    const struct {
        int64_t offsetMs;
        bool maySet;
        std::vector<std::wstring> messages;
    } cases[] = {
        {55'000, true, {}},
        {-61'000, true, {L"您的系统时间有误，已自动校正！"}},
        {kMonthMs, false, {L"您的系统时间有误，请校正系统时间为北京时间，否则可能影响本程序正常使用！"}},
    };
    for (const auto& each : cases) {
        int64_t setBy = 0;
        lwSetClockSetter([&](int64_t ms) {
            setBy = ms - qvNowMs();
            return each.maySet;
        });
        service.setClockOffset(each.offsetMs);
        ASSERT_TRUE(start());
        EXPECT_EQ(window.takeMessages(), each.messages);
        EXPECT_NEAR(setBy, each.messages.empty() ? 0 : each.offsetMs, 30'000);
        shutDown();
        lwSetClockSetter({});
    }
}

TEST_F(Application, UnusableSettingsFallBackToTheirDefaults) {
    ASSERT_TRUE(start());
    QvConfig changed = config;
    changed.scanFolder = root / L"other";
    changed.ocrThreads = 0;
    changed.uploadThreads = 65;
    changed.discern = {
        .inputDpi = 1, .studentNumberLen = 12, .examIdLen = 0, .minChoiceItemNum = 5, .maxChoiceItemNum = 4};
    ASSERT_TRUE(qvApplyConfig(changed));

    const QvConfig applied = qvConfig.get();
    const QvDiscernParams& params = applied.discern;
    EXPECT_THAT((std::vector{applied.ocrThreads, applied.uploadThreads, params.inputDpi, params.studentNumberLen,
                             params.examIdLen, params.minChoiceItemNum, params.maxChoiceItemNum}),
                ElementsAre(2, 2, 0, 12, 7, 2, 10));
    EXPECT_EQ(applied.tempFolder, root / L"other/阅卷临时/");
    EXPECT_TRUE(lwIsDirectory(applied.tempFolder));
}

TEST_F(Application, SettingsAreRefusedWhileWorkIsUnderWay) {
    ASSERT_TRUE(start());
    QvConfig changed = config;
    changed.ocrThreads = 5;
    QvServerLease lent = qvServerConnectorPool.acquire();
    EXPECT_FALSE(qvApplyConfig(changed));
    lent.reset();
    qvWorkStep = QV_WORK_STEP_UPLOADING;
    EXPECT_FALSE(qvApplyConfig(changed));

    EXPECT_EQ(qvConfig.get().ocrThreads, config.ocrThreads);
    EXPECT_THAT(window.takeMessages(), ElementsAre(L"当前正在执行操作，不能够更改设置，请等待操作完成",
                                                   L"当前正在上传，不能够更改设置，请等待上传完成或取消上传"));
}
