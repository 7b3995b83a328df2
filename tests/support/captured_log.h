// Reads back what was logged.
#pragma once

#include <string>

#include "support/temp_folder.h"

// The text of a log file, without byte-order marks.
std::wstring readLogFile(const std::wstring& path);

// Sends the log to a file of its own for a scope.
class CapturedLog {
public:
    CapturedLog();
    ~CapturedLog();

    std::wstring text() const;
    bool contains(const std::wstring& part) const { return text().find(part) != std::wstring::npos; }

private:
    TempFolder folder_;
};
