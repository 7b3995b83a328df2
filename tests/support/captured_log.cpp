#include "support/captured_log.h"

#include "foundation/log.h"
#include "platform/files.h"

std::wstring readLogFile(const std::wstring& path) {
    constexpr wchar_t kByteOrderMark = 0xFEFF;
    const std::string bytes = lwReadFile(path).value_or("");
    std::wstring text;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        text += static_cast<wchar_t>((bytes[i] & 0xFF) | (bytes[i + 1] & 0xFF) << 8);
    std::erase(text, kByteOrderMark);
    return text;
}

CapturedLog::CapturedLog() {
    qvSetLogFile(folder_ / L"log.txt");
}

CapturedLog::~CapturedLog() {
    qvSetLogFile({});
}

std::wstring CapturedLog::text() const {
    return readLogFile(folder_ / L"log.txt");
}
