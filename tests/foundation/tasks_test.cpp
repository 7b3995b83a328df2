#include <gmock/gmock.h>

#include <latch>
#include <thread>

#include "foundation/thread_pool.h"
#include "foundation/ui_thread.h"

using testing::ElementsAre;

TEST(Task, WorksOnItsOwnCopyAndLivesAsLongAsItsLastHolder) {
    auto resource = std::make_shared<int>(0);
    const std::weak_ptr<int> watch = resource;
    int creatorsValue = 1;
    LwTaskPtr task = lwMakeTask([](int& value, const std::shared_ptr<int>& out) { *out = ++value; }, creatorsValue,
                                std::move(resource));
    LwThreadPool pool;
    pool.setThreadCount(1);
    pool.post(task);
    pool.post(task);
    pool.waitUntilIdle();

    EXPECT_EQ(*watch.lock(), 3);
    EXPECT_EQ(creatorsValue, 1);
    task = nullptr;
    EXPECT_TRUE(watch.expired());
}

TEST(ThreadPool, KeepsTasksInOrderUntilItHasAWorkerAndDropsThemWhenCleared) {
    LwThreadPool pool;
    std::vector<int> order;
    const auto note = [&](int number) { order.push_back(number); };
    pool.post(lwMakeTask(note, 0));
    pool.clear();
    for (const int number : {1, 2, 3})
        pool.post(lwMakeTask(note, number));
    EXPECT_FALSE(pool.isIdle());
    pool.setThreadCount(1);
    pool.waitUntilIdle();
    EXPECT_THAT(order, ElementsAre(1, 2, 3));
}

TEST(ThreadPool, RunsTasksSideBySideAndShrinksOnlyAfterThoseInHand) {
    constexpr int kWorkers = 3;
    LwThreadPool pool;
    pool.setThreadCount(kWorkers);
    std::latch started(kWorkers);
    std::latch released(1);
    std::atomic<int> finished = 0;
    for (int i = 0; i < kWorkers; ++i) {
        pool.post(lwMakeTask([&] {
            started.count_down();
            released.wait();
            ++finished;
        }));
    }
    started.wait();
    EXPECT_FALSE(pool.isIdle());
    released.count_down();
    pool.setThreadCount(0);
    EXPECT_EQ(finished, kWorkers);
    EXPECT_TRUE(pool.isIdle());
}

TEST(UiThread, RunsPostedTasksInOrderOnTheThreadThatDrains) {
    std::vector<int> order;
    const auto note = [&, uiThread = std::this_thread::get_id()](int number) {
        EXPECT_EQ(std::this_thread::get_id(), uiThread);
        order.push_back(number);
    };
    lwPostToUiThread(lwMakeTask(note, 1));
    int wakeUps = 0;
    lwSetUiThreadWaker([&] { ++wakeUps; });
    EXPECT_EQ(wakeUps, 1);

    std::thread([&] {
        lwPostToUiThread(lwMakeTask([&] { lwPostToUiThread(lwMakeTask(note, 3)); }));
        lwPostToUiThread(nullptr);
        lwPostToUiThread(lwMakeTask(note, 2));
    }).join();
    EXPECT_EQ(wakeUps, 4);
    lwRunUiTasks();
    lwSetUiThreadWaker({});
    EXPECT_THAT(order, ElementsAre(1, 2, 3));
}
