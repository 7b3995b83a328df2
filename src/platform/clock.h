// The wall clock, in milliseconds since 1970-01-01 00:00 UTC.
#pragma once

#include <cstdint>
#include <functional>

struct LwCalendarTime {
    int year = 0;
    int month = 0;  // 1 to 12
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

std::int64_t qvNowMs();
LwCalendarTime lwLocalTime(std::int64_t ms);
LwCalendarTime lwUtcTime(std::int64_t ms);

// Sets the computer's clock; false without the right to do so.
bool qvSetLocalTime(std::int64_t ms);

// Takes the place of the system's setter for good; an empty one refuses. Every test program starts with that.
using LwClockSetter = std::function<bool(std::int64_t ms)>;
void lwSetClockSetter(LwClockSetter setter);
