// A stopwatch in seconds, which setting the computer's clock does not disturb.
#pragma once

#include <chrono>

class LwTimer {
public:
    // Starts from zero.
    void start() {
        running_ = true;
        total_ = 0;
        startTime_ = now();
    }

    void stop() {
        total_ = elapsed();
        running_ = false;
    }

    double elapsed() const { return total_ + (running_ ? now() - startTime_ : 0); }
    int elapsedMs() const { return static_cast<int>(elapsed() * 1000); }
    bool running() const { return running_; }

    static LwTimer started() {
        LwTimer timer;
        timer.start();
        return timer;
    }

private:
    static double now() {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    bool running_ = false;
    double total_ = 0;
    double startTime_ = 0;
};
