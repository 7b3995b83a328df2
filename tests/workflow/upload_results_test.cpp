// Opening each examination of a batch once, while the others' uploads go on.
#include "workflow/upload_results.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <latch>
#include <thread>
#include <vector>

namespace {

// Only ends a test that has already failed.
constexpr std::chrono::seconds kLimit(60);

const QvExamInfo kExamA{.examCode = L"A"};
const QvExamInfo kExamB{.examCode = L"B"};

bool arrives(std::future<void> event) {
    return event.wait_for(kLimit) == std::future_status::ready;
}

TEST(UploadResults, AnOpeningHoldsUpOnlyTheWorkersOfItsExamination) {
    QvUploadResultList results;
    std::promise<void> release;
    std::promise<void> begunA;
    std::promise<void> doneB;
    std::atomic<bool> finishedA = false;
    std::atomic<bool> waitedForA = false;

    std::thread openerA([&] {
        results.openOnce(kExamA, [&, released = release.get_future().share()] {
            begunA.set_value();
            released.wait();
            finishedA = true;
        });
    });
    EXPECT_TRUE(arrives(begunA.get_future()));
    std::thread alsoA([&] {
        results.openOnce(kExamA, [] { ADD_FAILURE() << "opened twice"; });
        waitedForA = finishedA.load();
    });
    std::thread workerB([&] {
        results.openOnce(kExamB, [] {});
        results.count(kExamB, true);
        doneB.set_value();
    });

    EXPECT_TRUE(arrives(doneB.get_future()));
    release.set_value();
    for (std::thread* worker : {&openerA, &alsoA, &workerB})
        worker->join();
    EXPECT_TRUE(waitedForA);
    EXPECT_EQ(results.take().size(), 2U);
}

TEST(UploadResults, ManyWorkersOpenTheirExaminationExactlyOnce) {
    constexpr int kWorkers = 16;
    QvUploadResultList results;
    std::latch start(kWorkers);
    std::atomic<int> openings = 0;
    std::atomic<bool> finished = false;
    std::atomic<int> earlyReturns = 0;
    {
        std::vector<std::jthread> workers;
        workers.reserve(kWorkers);
        for (int i = 0; i < kWorkers; ++i) {
            workers.emplace_back([&] {
                start.arrive_and_wait();
                results.openOnce(kExamA, [&] {
                    ++openings;
                    finished = true;
                });
                earlyReturns += finished ? 0 : 1;
            });
        }
    }
    EXPECT_EQ(openings, 1);
    EXPECT_EQ(earlyReturns, 0);
}

}  // namespace
