#include "karvo/single_instance.h"

#include <QTemporaryDir>
#include <future>
#include <optional>

#include "support/wait_until.h"
#include "widgets/widget_test.h"

namespace {

using SingleInstance = WidgetTest;

TEST_F(SingleInstance, ASecondStartRaisesTheFirstUntilThatIsClosing) {
    const QTemporaryDir folder;
    int raised = 0;
    std::optional<QvSingleInstance> first(folder.path());
    ASSERT_TRUE(first->claim());
    first->onSecondStart([&] { ++raised; });

    EXPECT_FALSE(QvSingleInstance(folder.path()).claim());
    EXPECT_TRUE(waitUntil([&] {
        settle();
        return raised == 1;
    }));

    first->stopAnswering();
    auto second = std::async(std::launch::async, [&] { return QvSingleInstance(folder.path()).claim(); });
    EXPECT_EQ(second.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    first.reset();
    EXPECT_TRUE(second.get());
}

}  // namespace
