#include <gmock/gmock.h>

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <thread>

#include "assistant/assistant_window.h"
#include "foundation/text.h"
#include "platform/launch.h"
#include "settings/config.h"
#include "support/scoped_env.h"
#include "support/stand_in_bucket.h"
#include "support/temp_folder.h"
#include "widgets/callback_window.h"

using testing::ElementsAre;
using testing::EndsWith;
using testing::StartsWith;

namespace {

constexpr int kLimitMs = 60'000;

class Assistant : public testing::Test {
protected:
    Assistant() {
        slowBucket.setFaultPlan([](const HttpRequest&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1200));
            return Fault::None;
        });
        dead.options.endPoint = "http://" + deadHost();
    }

    // A letter for each route: Selected, Worked, Failed or not tried.
    static std::string outcome(const QvLineTestEntries& routes, bool finishWhenFound) {
        std::string letters;
        for (const QvLineTestEntry& entry : qvAssistantLineTest(routes, finishWhenFound, [](const auto&) {}))
            letters += entry.selected ? 'S' : entry.elapsedSeconds < 0 ? '-' : entry.error.empty() ? 'W' : 'F';
        return letters;
    }

    StandInBucket fastBucket;
    StandInBucket slowBucket;
    const QvLineTestEntry fast{fastBucket.options()};
    const QvLineTestEntry slow{slowBucket.options()};
    QvLineTestEntry dead = fast;
};

QPushButton* button(const QWidget& window, const QString& text) {
    for (QPushButton* each : window.findChildren<QPushButton*>()) {
        if (each->text() == text)
            return each;
    }
    return nullptr;
}

}  // namespace

TEST_F(Assistant, ChoosesTheFastestRouteOrTheFirstThatIsQuickEnough) {
    EXPECT_EQ(outcome({slow, fast, dead}, false), "WSF");
    EXPECT_EQ(outcome({dead, fast, slow}, true), "FS-");
    EXPECT_EQ(outcome({dead, dead}, true), "FF");
    EXPECT_EQ(fastBucket.object("test/libeay32.dll").value_or("").size(), 1U << 20);
}

TEST_F(Assistant, TheConfirmedRouteIsTheOneThatKarvoLoads) {
    const TempFolder settings;
    const ScopedEnv configHome("XDG_CONFIG_HOME", lwNativePath(settings.path()));
    const ScopedEnv host("KARVO_STORAGE_HOST", fastBucket.environment().at("KARVO_STORAGE_HOST"));
    const ScopedEnv bucket("KARVO_STORAGE_BUCKET", fast.options.bucket);
    settings.write(L"karvo-zfe/user.ini", "[OSS]\nBucket=" + fast.options.bucket + "\nEndPoint=https://" +
                                              fastBucket.environment().at("KARVO_STORAGE_HOST"));
    std::vector<std::wstring> launched;
    lwSetLauncher([&](const std::wstring& program, const auto&) {
        launched.push_back(program);
        return launched.size() > 1;
    });

    int noArguments = 0;
    const QApplication application(noArguments, nullptr);
    const LwCallbackWindow callbackWindow;
    QvAssistantWindow window({dead, fast});
    window.show();
    QPushButton* confirm = button(window, "确认完成");
    EXPECT_FALSE(confirm->isEnabled());
    QTest::mouseClick(button(window, "开始测试"), Qt::LeftButton);
    EXPECT_FALSE(button(window, "开始测试")->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return confirm->isEnabled(); }, kLimitMs));
    const auto& grid = dynamic_cast<LwGridCtl&>(*window.findChild<QAbstractScrollArea*>());
    EXPECT_THAT(grid.cell(1, 3).text, StartsWith(L"无法访问，HttpIoError, "));
    EXPECT_THAT(grid.cell(2, 3).text + grid.cell(2, 4).text, EndsWith(L"秒√"));

    QTest::mouseClick(confirm, Qt::LeftButton);
    ASSERT_TRUE(window.isVisible() && window.findChild<QMessageBox*>());
    QTest::mouseClick(button(window, "确定"), Qt::LeftButton);
    QTest::mouseClick(confirm, Qt::LeftButton);
    lwSetLauncher({});
    EXPECT_FALSE(window.isVisible());
    EXPECT_THAT(launched, ElementsAre(EndsWith(L"/karvo"), EndsWith(L"/karvo")));

    QvConfig config;
    config.load();
    EXPECT_EQ(config.oss.endPoint, fast.options.endPoint);
}
