#include "foundation/time.h"

#include <atomic>

#include "foundation/format.h"

std::wstring qvUniqueName() {
    static std::atomic<unsigned> counter = 0;
    const LwCalendarTime now = lwLocalTime(qvNowMs());
    return qvFormatWstring(L"%02d%02d%02d-%02d%02d%02d_%03d_%d", now.year, now.month, now.day, now.hour, now.minute,
                           now.second, now.millisecond, ++counter);
}

std::wstring qvMsToDateTimeText(std::int64_t ms) {
    const LwCalendarTime time = lwLocalTime(ms);
    return qvFormatWstring(L"%02d-%02d-%02d %02d:%02d:%02d", time.year, time.month, time.day, time.hour, time.minute,
                           time.second);
}
