// A started program whose operator scans.
#pragma once

#include <gmock/gmock.h>

#include "ocr/image_file.h"
#include "platform/files.h"
#include "support/whole_run.h"
#include "workflow/scanner/scanner.h"

inline constexpr wchar_t kTransferError[] = L"扫描传输数据出错！";

class ScanFixture : public testing::Test, public WholeRun {
protected:
    // Runs one request to its end and returns what the operator was told.
    std::vector<std::wstring> scan(int count = kQvScanAll) {
        const int before = window.scansFinished;
        EXPECT_TRUE(qvScanner.requestScan(count));
        EXPECT_TRUE(window.runUntil([&] { return window.scansFinished > before; }));
        return window.takeMessages();
    }

    std::vector<std::wstring> files(const std::wstring& pattern) const {
        std::vector<std::wstring> found;
        lwListFiles(found, config.scanFolder, pattern);
        return found;
    }
};
