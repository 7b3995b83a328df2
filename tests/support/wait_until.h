// Waits for what another thread or process will bring about. The limit only ends a test that has already failed.
#pragma once

#include <chrono>
#include <thread>

template <typename Condition>
[[nodiscard]] bool waitUntil(Condition condition, std::chrono::seconds limit = std::chrono::seconds(120)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (! condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}
