#include "platform/clock.h"

#include <chrono>
#include <ctime>
#include <mutex>

namespace {

constexpr int kMsPerSecond = 1000;
constexpr long kNsPerMs = 1'000'000;

LwCalendarTime calendarTime(std::int64_t ms, std::tm* (*split)(const std::time_t*, std::tm*)) {
    const std::time_t seconds = ms / kMsPerSecond;
    std::tm parts{};
    split(&seconds, &parts);
    return {.year = parts.tm_year + 1900,
            .month = parts.tm_mon + 1,
            .day = parts.tm_mday,
            .hour = parts.tm_hour,
            .minute = parts.tm_min,
            .second = parts.tm_sec,
            .millisecond = static_cast<int>(ms % kMsPerSecond)};
}

bool setSystemClock(std::int64_t ms) {
    const timespec time{.tv_sec = ms / kMsPerSecond, .tv_nsec = ms % kMsPerSecond * kNsPerMs};
    return clock_settime(CLOCK_REALTIME, &time) == 0;
}

std::mutex setterLock;
LwClockSetter clockSetter = setSystemClock;

}  // namespace

std::int64_t qvNowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

LwCalendarTime lwLocalTime(std::int64_t ms) {
    return calendarTime(ms, localtime_r);
}

LwCalendarTime lwUtcTime(std::int64_t ms) {
    return calendarTime(ms, gmtime_r);
}

bool qvSetLocalTime(std::int64_t ms) {
    const std::lock_guard lock(setterLock);
    return clockSetter && clockSetter(ms);
}

void lwSetClockSetter(LwClockSetter setter) {
    const std::lock_guard lock(setterLock);
    clockSetter = std::move(setter);
}
