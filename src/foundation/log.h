// The log: UTF-16LE lines stamped with thread and time. Any thread may write; a line that cannot be written is lost.
#pragma once

#include <string>
#include <string_view>

#include "foundation/format.h"

// An empty path leaves only the debugger output.
void qvSetLogFile(const std::wstring& path);
std::wstring qvGetLogFile();

// The same path for a crashed process: reading it needs no heap and no lock.
const char* qvGetLogFileUnlocked();

void qvLog(std::wstring_view message);

template <typename... Arguments>
void qvLogf(QvWformat<Arguments...> format, const Arguments&... arguments) {
    qvLog(qvFormatWstring(format, arguments...));
}
