#include "foundation/log.h"

#include <array>
#include <mutex>

#include "platform/clock.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/system.h"

namespace {

constexpr std::size_t kMaxPathBytes = 4096;
constexpr std::string_view kByteOrderMark = "\xFF\xFE";

// Neither has anything to free, so objects may still log while the program's globals are destroyed.
std::recursive_mutex qvLogLock;
std::array<char, kMaxPathBytes> qvLogFilePath;

}  // namespace

void qvSetLogFile(const std::wstring& path) {
    const std::lock_guard lock(qvLogLock);
    qvLogFilePath.fill('\0');
    lwNativePath(path).copy(qvLogFilePath.data(), kMaxPathBytes - 1);
    if (! path.empty())
        lwAppendToFile(path, kByteOrderMark);
}

std::wstring qvGetLogFile() {
    const std::lock_guard lock(qvLogLock);
    return lwFromNativePath(qvLogFilePath.data());
}

const char* qvGetLogFileUnlocked() {
    return qvLogFilePath.data();
}

void qvLog(std::wstring_view message) {
    const LwCalendarTime now = lwLocalTime(qvNowMs());
    std::wstring line =
        qvFormatWstring(L"[thread:%08x][%04d-%02d-%02d %02d:%02d:%02d.%03d]", lwCurrentThreadId(), now.year, now.month,
                        now.day, now.hour, now.minute, now.second, now.millisecond);
    line.append(message).append(L"\r\n");
    const std::string bytes = lwWstringToUtf16Le(line);

    const std::lock_guard lock(qvLogLock);
    lwDebugOutput(line);
    if (const std::wstring path = qvGetLogFile(); ! path.empty())
        lwAppendToFile(path, bytes);
}
